// The page view in a test frame that stands in for the main frame (it hosts
// one view and answers the application's frame calls), with a stand-in
// document: windows added through the view up to the six of a kind, the
// page following the view's size, the page part through the view, and the
// special page of mode 4 standing in for the page and leaving it unchanged.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "acquisition/CollectManager.h"
#include "support/AppStandIns.h"
#include "acquisition/SensorTableSupport.h"
#include "app/FrameLink.h"
#include "app/ZubApp.h"
#include "app/base/MessageService.h"
#include "app/base/StringIds.h"
#include "app/base/StringTable.h"
#include "app/gui/ZubView.h"
#include "data/SensorCodes.h"
#include "pages/PageLayout.h"
#include "pages/gui/LabSplitterWnd.h"
#include "pages/gui/LabWnd.h"
#include "pages/gui/PageSpec.h"
#include "pages/gui/SpecialWnd.h"
#include "pages/gui/WindowClasses.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Object.h"
#include "support/LabWindowTest.h"

namespace {

// The main frame's stand-in: one view over its client area.
class CViewTestFrame : public wxFrame, public standin::CMainFrame {
 public:
  CViewTestFrame() : wxFrame(nullptr, wxID_ANY, "view") {
    SetClientSize(900, 700);
    m_pView = new CZubView;
    m_pView->CreateView(this, wxID_ANY, wxRect(wxPoint(0, 0), GetClientSize()));
    m_pView->OnInitialUpdate();
  }
  BOOL HasActiveView() override { return TRUE; }
  ILabPageLink* GetActivePage() override { return m_pView->HasPageWindow() ? &m_pView->GetPage() : nullptr; }
  ILabPageLink* CreateActivePage() override {
    m_pView->OnInitialUpdate();
    return &m_pView->GetPage();
  }
  void SetSpecialMode(int oldMode, int newMode) override { m_pView->SetSpecialMode(oldMode, newMode); }

  CZubView* m_pView = nullptr;
};

// The document's stand-in: its flags only.
class CViewTestDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL bModified) override {
    m_bModified = bModified;
    ++m_nMarks;
  }
  BOOL IsUnlocked() override { return TRUE; }
  int m_nMarks = 0;
};

struct SensorTable : sensortest::SensorTableTest {
  using sensortest::SensorTableTest::Install;
  void TestBody() override {}
};

class ZubViewTest : public wxtest::LabWindowTest {
 protected:
  void SetUp() override {
    LabWindowTest::SetUp();
    if (IsSkipped()) return;
    RegisterWindowClasses();
    UseProfile("zub_view_profile.ini");
    UseLiveGroup();
    SetMessageService(&m_messages);
    auto* frame = new CViewTestFrame;
    m_frame = frame;
    m_view = frame->m_pView;
    theApp.SetMainFrame(frame);
    theApp.SetActiveDocument(&m_doc);
    wxtest::ShowFrame(m_frame);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    theApp.SetMainFrame(nullptr);
    theApp.SetActiveDocument(nullptr);
    LabWindowTest::TearDown();
    theCollectManager.Reset();
    theSensorInfoTable.RemoveAll();
  }
  std::vector<BYTE> Bytes() {
    CArchive ar;
    ar.SetFileVersion(CZubApp::kCurrentDocVersion);
    m_view->SerializePage(ar);
    return ar.GetBuffer();
  }

  CViewTestDocument m_doc;
  CScriptedMessages m_messages;
  CZubView* m_view = nullptr;
};

TEST_F(ZubViewTest, TheViewIsCreatableByNameAndItsPageFillsIt) {
  const CRuntimeClass* cls = FindRuntimeClass("CZubView");
  ASSERT_NE(cls, nullptr);
  std::unique_ptr<CObject> made(cls->CreateObject());
  EXPECT_NE(dynamic_cast<CZubView*>(made.get()), nullptr);

  ASSERT_TRUE(m_view->HasPageWindow());
  EXPECT_EQ(m_view->GetPage().GetParent(), m_view);
  EXPECT_EQ(m_view->GetPage().GetPageName(), LoadStr(IDS_PAGE_NAME));
  EXPECT_EQ(m_view->GetPage().GetSize(), m_view->GetClientSize());
  EXPECT_EQ(theApp.GetMainFrame()->GetActivePage(), static_cast<ILabPageLink*>(&m_view->GetPage()));
}

TEST_F(ZubViewTest, WindowsAddedUpToSixOfAKindThenRefusedWithTheKindsText) {
  struct Case {
    int kind;
    UINT text;
  };
  for (const Case& c : {Case{PAGE_KIND_GRID, IDS_PAGE_GRID_LIMIT}, Case{PAGE_KIND_CHART, IDS_PAGE_CHART_LIMIT},
                        Case{PAGE_KIND_METER, IDS_PAGE_METER_LIMIT}}) {
    const int marks = m_doc.m_nMarks;
    for (int i = 0; i < CZubView::kMaxWindowsOfKind; ++i) {
      CLabWnd* w = m_view->AddPageWindow(c.kind);
      ASSERT_NE(w, nullptr) << c.kind << " " << i;
      EXPECT_EQ(w->GetAttr(), 0);
    }
    EXPECT_GE(m_doc.m_nMarks, marks + CZubView::kMaxWindowsOfKind);
    EXPECT_TRUE(m_doc.m_bModified);
    const int marksAtSix = m_doc.m_nMarks;
    const std::size_t shown = m_messages.GetShown().size();
    EXPECT_EQ(m_view->AddPageWindow(c.kind), nullptr);
    ASSERT_EQ(m_messages.GetShown().size(), shown + 1);
    EXPECT_EQ(m_messages.GetShown().back().text, LoadStr(c.text));
    EXPECT_EQ(m_view->GetPage().GetCount(c.kind), CZubView::kMaxWindowsOfKind);
    EXPECT_EQ(m_doc.m_nMarks, marksAtSix);
  }
  wxtest::RunLoop(30);
  // A page with splitters: the view has no edge of its own.
  EXPECT_TRUE(m_view->GetPage().HasSplitters());
  EXPECT_FALSE(m_view->HasClientEdge());
}

TEST_F(ZubViewTest, SnapshotIsThePackedBitmapOfTheClientArea) {
  ASSERT_NE(m_view->AddPageWindow(PAGE_KIND_CHART), nullptr);
  wxtest::RunLoop(50);
  EXPECT_TRUE(m_view->GetSnapshot().empty());
  ASSERT_TRUE(m_view->CaptureSnapshot());
  const std::vector<BYTE>& dib = m_view->GetSnapshot();
  ASSERT_GE(dib.size(), 40u);
  auto int32At = [&](std::size_t at) {
    return static_cast<std::int32_t>(dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | dib[at + 3] << 24);
  };
  EXPECT_EQ(int32At(4), m_view->GetSize().x);
  EXPECT_EQ(int32At(8), m_view->GetSize().y);
}

TEST_F(ZubViewTest, ResizingTheFrameResizesThePage) {
  ASSERT_NE(m_view->AddPageWindow(PAGE_KIND_CHART), nullptr);
  ASSERT_NE(m_view->AddPageWindow(PAGE_KIND_GRID), nullptr);
  wxtest::RunLoop(30);
  for (wxSize size : {wxSize(640, 480), wxSize(1100, 760)}) {
    m_view->SetSize(size);
    wxtest::RunLoop(30);
    EXPECT_EQ(m_view->GetPage().GetSize(), m_view->GetClientSize()) << size.x;
    ASSERT_FALSE(m_view->GetPage().GetSplitters().empty());
    EXPECT_EQ(m_view->GetPage().GetSplitters().front()->GetSize(), m_view->GetClientSize());
  }
}

TEST_F(ZubViewTest, PagePartThroughTheViewComesBackByteForByte) {
  for (int kind : {PAGE_KIND_METER, PAGE_KIND_GRID, PAGE_KIND_CHART, PAGE_KIND_CHART})
    ASSERT_NE(m_view->AddPageWindow(kind), nullptr);
  wxtest::RunLoop(30);
  const std::vector<BYTE> bytes = Bytes();

  // A view whose page window does not exist yet makes it when reading.
  auto* other = new CZubView;
  ASSERT_TRUE(other->CreateView(m_frame, wxID_ANY, wxRect(0, 0, 900, 700)));
  ASSERT_FALSE(other->HasPageWindow());
  CArchive in(bytes.data(), bytes.size());
  in.SetFileVersion(CZubApp::kCurrentDocVersion);
  other->SerializePage(in);
  EXPECT_TRUE(other->HasPageWindow());
  wxtest::RunLoop(30);
  EXPECT_EQ(other->GetPage().GetCount(PAGE_KIND_CHART), 2);
  EXPECT_EQ(other->GetPage().GetCount(PAGE_KIND_METER), 1);

  CArchive again;
  again.SetFileVersion(CZubApp::kCurrentDocVersion);
  other->SerializePage(again);
  EXPECT_EQ(again.GetBuffer(), bytes);
  other->Destroy();
  wxtest::RunLoop(20);
}

TEST_F(ZubViewTest, ModeFourShowsTheGeigerCounterAndLeavingItShowsThePageUnchanged) {
  ASSERT_NE(m_view->AddPageWindow(PAGE_KIND_CHART), nullptr);
  ASSERT_NE(m_view->AddPageWindow(PAGE_KIND_GRID), nullptr);
  SensorTable::Install(sensortest::MakeTableText(sensortest::StandardOverrides()));
  ASSERT_GE(theCollectManager.AddSensor(SENSOR_GEIGER), 0);
  wxtest::RunLoop(30);
  std::vector<wxWindow*> before;
  for (int kind = 0; kind < kPageWindowKinds; ++kind)
    for (CLabWnd* w : m_view->GetPage().GetWindows(kind)) before.push_back(w);

  theApp.GetMainFrame()->SetSpecialMode(0, 4);
  wxtest::RunLoop(30);
  CPageSpec* special = m_view->GetSpecialPage();
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(special->GetSensorType(), SENSOR_GEIGER);
  EXPECT_TRUE(special->IsShown());
  EXPECT_NE(special->GetSpecDlg(), nullptr);
  EXPECT_FALSE(m_view->GetPage().IsShown());
  EXPECT_EQ(special->GetSize(), m_view->GetClientSize());
  m_view->SetSize(700, 500);
  wxtest::RunLoop(30);
  EXPECT_EQ(special->GetSize(), m_view->GetClientSize());

  theApp.GetMainFrame()->SetSpecialMode(4, 0);
  wxtest::RunLoop(30);
  EXPECT_EQ(m_view->GetSpecialPage(), nullptr);
  EXPECT_TRUE(m_view->GetPage().IsShown());
  std::vector<wxWindow*> after;
  for (int kind = 0; kind < kPageWindowKinds; ++kind)
    for (CLabWnd* w : m_view->GetPage().GetWindows(kind)) after.push_back(w);
  EXPECT_EQ(after, before);
  for (wxWindow* w : after) EXPECT_TRUE(w->IsShownOnScreen());
}

}  // namespace
