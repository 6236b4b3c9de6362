// Window tests of the display windows over the live group: the data model
// ready (serial classes, fresh style slots), the live group made when there
// is none, columns the test adds removed again at its end (the group stays:
// the program's other tests share it), time settings set by the test, a
// profile file of the test's own and a frame destroyed at the end (the test
// makes and shows it with wxtest::ShowFrame). The message service is reset
// at the end; the test sets its own.
#pragma once
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/GlobalObjects.h"
#include "base/MessageService.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "data/StyleSlots.h"
#include "data/TimeSettings.h"
#include "platform/win/Profile.h"
#include "support/FrameTest.h"

namespace wxtest {

class LabWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    RegisterSerialClasses();
    ResetStyleSlots();
  }
  void TearDown() override {
    if (!IsWxStarted()) return;
    DestroyFrame(m_frame);
    for (CDataItem* item : m_added)
      if (FindItemInArray(m_group->GetItems(), item) >= 0) m_group->RemoveItem(item, FALSE);
    SetMessageService(nullptr);
    if (!m_profile.empty()) {
      SetProfilePath(std::string());
      std::remove(m_profile.c_str());
    }
  }

  // The live group, into m_group.
  void UseLiveGroup() {
    if (theDataManager.GetGroupCount() == 0) theDataManager.CreateLiveGroup();
    m_group = theDataManager.GetLiveGroup();
  }
  // An empty profile file `fileName` in the test folder, used from now on.
  void UseProfile(const char* fileName) {
    m_profile = testing::TempDir() + fileName;
    std::remove(m_profile.c_str());
    SetProfilePath(m_profile);
  }
  // A column of the live group, removed again at the end of the test; with
  // `autoRename` a name taken in the group becomes its free variant.
  CDataItem* AddColumn(int type, const char* symbol, const char* unit, BOOL autoRename) {
    CDataItem* item = new CDataItem(m_group, type);
    m_group->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, autoRename);
    if (*unit) item->SetUnit(unit);
    m_added.push_back(item);
    return item;
  }

  wxFrame* m_frame = nullptr;
  CDataGroup* m_group = nullptr;
  // What the test added to the live group; a column the test deletes itself
  // is taken out of the list.
  std::vector<CDataItem*> m_added;
  std::string m_profile;
  datatest::CStubTimeSettings m_timeSettings;
  CTimeSettingsScope m_timeScope{&m_timeSettings};
};

}  // namespace wxtest
