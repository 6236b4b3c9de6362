// Window tests of the data dialogs: the data-model state of
// datatest::DataTest, an active document open for changes, a main-frame
// link, a fresh data manager holding its live group, and the test's frame
// destroyed at the end (the test makes and shows it with wxtest::ShowFrame).
#pragma once
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "acquisition/CollectManager.h"
#include "app/FrameLink.h"
#include "app/ZubApp.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "support/AppStandIns.h"
#include "support/FrameTest.h"

namespace datatest {

class CUnlockedDocument : public CFakeDocument {
 public:
  BOOL IsUnlocked() override { return m_bUnlocked; }
  BOOL m_bUnlocked = TRUE;
};

class DataWindowTest : public DataTest {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    DataTest::SetUp();
    theApp.SetActiveDocument(&m_unlocked);
    theApp.SetMainFrame(&m_mainFrame);
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    wxtest::DestroyFrame(m_frame);
    theCollectManager.SetCollectingForTest(FALSE);
    theDataManager.RemoveAll();
    theApp.SetMainFrame(nullptr);
    DataTest::TearDown();
  }

  CUnlockedDocument m_unlocked;
  standin::CMainFrame m_mainFrame;
  wxFrame* m_frame = nullptr;
};

}  // namespace datatest
