// The window side of start-up: the classes a document can name.
#include <gtest/gtest.h>

#include <string>

#include "pages/gui/WindowClasses.h"
#include "platform/afx/Object.h"

namespace {

// The window-free pass and the window side's pass together enter the
// fourteen classes a document can name, each under its own name.
TEST(StartupWindowTest, FourteenClassesAreKnownByName) {
  RegisterWindowClasses();
  const char* const kNames[] = {"CDataGroup", "CDataGroupRT", "CDataID", "CDataItem",
                                "CDataManager", "CZubView", "CLabChart", "CLabGrid",
                                "CLabMeter", "CLabPage", "CLabWnd", "CPage",
                                "CSensor", "CSyslog"};
  for (const char* name : kNames) {
    const CRuntimeClass* cls = FindRuntimeClass(name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_EQ(std::string(cls->m_lpszClassName), name);
  }
}

}  // namespace
