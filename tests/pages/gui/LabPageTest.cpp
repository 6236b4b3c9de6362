// The experiment page in a real frame that stands in for the page view (the
// page over its client area, the edge the layout asks for recorded): the
// windows at the rule's rectangles after a layout and after a restore, bar
// drags, locking, resizing, removal from a window's own menu, the six-window
// limit and the copy through memory.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "app/ZubApp.h"
#include "data/DataItem.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabMeter.h"
#include "pages/gui/LabPage.h"
#include "pages/gui/SpecialPage.h"
#include "pages/gui/SpecialWnd.h"
#include "data/BoundSensor.h"
#include "data/SensorCodes.h"
#include "pages/gui/LabSplitterWnd.h"
#include "app/gui/DocumentClasses.h"
#include "pages/LabWndRules.h"
#include "platform/afx/Archive.h"
#include "support/LabWindowTest.h"
#include "support/PageStandIns.h"

namespace {

class LabPageTest : public wxtest::LabWindowTest {
 protected:
  void SetUp() override {
    LabWindowTest::SetUp();
    if (IsSkipped()) return;
    RegisterWindowClasses();
    UseProfile("lab_page_profile.ini");
    theApp.SetActiveDocument(&m_doc);
    UseLiveGroup();
    m_frame = wxtest::ShowFrame("page", wxSize(1000, 800));
    m_page = MakePage();
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    theApp.SetActiveDocument(nullptr);
    LabWindowTest::TearDown();
  }

  CLabPage* MakePage() {
    auto* page = new CLabPage;
    page->SetHost(&m_host);
    EXPECT_TRUE(page->CreatePage(m_frame, wxRect(wxPoint(0, 0), m_frame->GetClientSize()), 0));
    m_frame->Bind(wxEVT_SIZE, [this, page](wxSizeEvent& e) {
      if (page == m_page) page->SetSize(m_frame->GetClientSize());
      e.Skip();
    });
    return page;
  }

  // A window's rectangle in page coordinates.
  wxRect RectOf(wxWindow* w) const {
    const wxPoint origin = m_page->GetScreenPosition();
    return wxRect(w->GetScreenPosition() - origin, w->GetSize());
  }
  CLabWnd* Wnd(int kind, int index) const { return m_page->GetWindows(kind).at(static_cast<std::size_t>(index)); }

  // One of each kind: tables above the meter on the left, the chart right.
  void OneOfEach() {
    ASSERT_NE(m_page->AddMeter(1), nullptr);
    ASSERT_NE(m_page->AddGrid(0), nullptr);
    ASSERT_NE(m_page->AddChart(1), nullptr);
    wxtest::RunLoop(30);
  }

  // Where two byte strings first differ, for the failure message.
  static std::string FirstDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
  }
  std::vector<BYTE> Bytes(CLabPage* page) {
    CArchive ar;
    ar.SetFileVersion(CZubApp::kCurrentDocVersion);
    page->Serialize(ar);
    return ar.GetBuffer();
  }

  datatest::CFakeDocument m_doc;
  standin::CPageHost m_host;
  CLabPage* m_page = nullptr;
};

TEST_F(LabPageTest, WindowsSitWhereTheRulePutsThem) {
  OneOfEach();
  ASSERT_EQ(m_page->GetSplitters().size(), 2u);
  EXPECT_EQ(RectOf(Wnd(PAGE_KIND_GRID, 0)), wxRect(0, 0, 200, 691));
  EXPECT_EQ(RectOf(Wnd(PAGE_KIND_METER, 0)), wxRect(0, 700, 200, 100));
  EXPECT_EQ(RectOf(Wnd(PAGE_KIND_CHART, 0)), wxRect(209, 0, 791, 800));
  EXPECT_EQ(m_host.m_edges.back(), FALSE);
  EXPECT_TRUE(m_page->HasSplitters());
}

// Little-endian int32 values as bytes.
std::vector<BYTE> Ints(std::initializer_list<std::int32_t> values) {
  std::vector<BYTE> out;
  for (std::int32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(v) >> (8 * i)));
  return out;
}

std::vector<BYTE> EmptyMapBut(std::initializer_list<std::array<int, 3>> entries) {
  std::int32_t map[6][6];
  for (auto& row : map)
    for (auto& e : row) e = -1;
  for (const auto& e : entries) map[e[0]][e[1]] = e[2];
  std::vector<BYTE> out;
  for (auto& row : map)
    for (auto e : row) {
      const std::vector<BYTE> b = Ints({e});
      out.insert(out.end(), b.begin(), b.end());
    }
  return out;
}

TEST_F(LabPageTest, PagePartOfAllThreeKindsFramesItsWindowsAndEndsWithTheTree) {
  OneOfEach();
  const std::vector<BYTE> bytes = Bytes(m_page);
  // Base (reserved 1, unlocked, no name), one meter as a new class object.
  std::vector<BYTE> head = Ints({1, 0});
  head.push_back(0);
  const std::vector<BYTE> count = Ints({1});
  head.insert(head.end(), count.begin(), count.end());
  for (int b : {0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}) head.push_back(static_cast<BYTE>(b));
  for (char c : std::string("CLabMeter")) head.push_back(static_cast<BYTE>(c));
  ASSERT_GT(bytes.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  // The tree: S0 (1 × 2: the stack, the chart) and S1 (2 × 1: the table
  // above the meter), each with the live sizes {minimum, ideal, current}.
  std::vector<BYTE> tail = Ints({2});
  for (const auto& part : {Ints({0, 0, -1, 0, 0, 1, 2, 0, 0, 800, 0, 200, 200, 0, 0, 791}),
                           EmptyMapBut({{0, 0, 0x10010}, {0, 1, 2}}),
                           Ints({1, 1, 0, 0, 0, 2, 1, 0, 691, 691, 0, 100, 100, 0, 0, 200}),
                           EmptyMapBut({{0, 0, 1}, {1, 0, 0}})})
    tail.insert(tail.end(), part.begin(), part.end());
  ASSERT_GT(bytes.size(), tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail.size())));
}

TEST_F(LabPageTest, OneTableFillsThePageWithAClientEdge) {
  ASSERT_NE(m_page->AddGrid(0), nullptr);
  EXPECT_FALSE(m_page->HasSplitters());
  EXPECT_EQ(Wnd(PAGE_KIND_GRID, 0)->GetId(), 0);
  EXPECT_EQ(RectOf(Wnd(PAGE_KIND_GRID, 0)), wxRect(0, 0, 1000, 800));
  EXPECT_EQ(m_host.m_edges.back(), TRUE);
}

TEST_F(LabPageTest, ResizingKeepsTheMeterRowHeight) {
  OneOfEach();
  m_frame->SetClientSize(900, 600);
  wxtest::RunLoop(50);
  EXPECT_EQ(RectOf(Wnd(PAGE_KIND_METER, 0)).height, 100);
  EXPECT_EQ(RectOf(Wnd(PAGE_KIND_GRID, 0)).height, 600 - 9 - 100);
  EXPECT_EQ(RectOf(Wnd(PAGE_KIND_CHART, 0)).width, 900 - 209);
}

TEST_F(LabPageTest, ASeventhWindowOfAKindIsRefused) {
  for (int i = 0; i < 6; ++i) ASSERT_NE(m_page->AddChart(1), nullptr);
  EXPECT_EQ(m_page->AddChart(1), nullptr);
  EXPECT_EQ(m_page->GetCount(PAGE_KIND_CHART), 6);
  EXPECT_EQ(m_page->GetSplitters().at(0)->GetRowCount(), 3);
  EXPECT_THROW(m_page->RemoveWindowAt(PAGE_KIND_CHART, 6), CInvalidArgException);
}

TEST_F(LabPageTest, SavedPageRestoresItsPanesAndWritesEqualBytes) {
  OneOfEach();
  // A user's pane sizes: the table column 300 wide.
  m_page->GetSplitters()[0]->SetColumnInfo(0, 300, 0);
  m_page->GetSplitters()[0]->RecalcLayout();
  m_page->GetSplitters()[1]->RecalcLayout();
  wxtest::RunLoop(20);
  const std::vector<BYTE> bytes = Bytes(m_page);

  CLabPage* restored = MakePage();
  CArchive in(bytes.data(), bytes.size());
  in.SetFileVersion(CZubApp::kCurrentDocVersion);
  restored->Serialize(in);
  wxtest::RunLoop(30);
  EXPECT_TRUE(Bytes(restored) == bytes) << FirstDifference(Bytes(restored), bytes);
  const wxPoint origin = restored->GetScreenPosition();
  auto rect = [&](int kind) {
    wxWindow* w = restored->GetWindows(kind).at(0);
    return wxRect(w->GetScreenPosition() - origin, w->GetSize());
  };
  EXPECT_EQ(rect(PAGE_KIND_GRID).width, 300);
  EXPECT_EQ(rect(PAGE_KIND_CHART), wxRect(309, 0, 691, 800));
  EXPECT_EQ(rect(PAGE_KIND_METER), wxRect(0, 700, 300, 100));
  restored->Destroy();
}

TEST_F(LabPageTest, AVersionFivePageKeepsItsWindowsAndLaysThemOutAnew) {
  OneOfEach();
  m_page->GetSplitters()[0]->SetColumnInfo(0, 300, 0);
  std::vector<BYTE> bytes = Bytes(m_page);
  for (int i = 0; i < 4; ++i) bytes.push_back(0);  // the legacy word
  CLabPage* old = MakePage();
  CArchive in(bytes.data(), bytes.size());
  in.SetFileVersion(5);
  old->Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  wxtest::RunLoop(30);
  ASSERT_EQ(old->GetCount(PAGE_KIND_CHART), 1);
  // The stored 300 is ignored: the rule's 200 again.
  const wxPoint origin = old->GetScreenPosition();
  wxWindow* grid = old->GetWindows(PAGE_KIND_GRID).at(0);
  EXPECT_EQ(wxRect(grid->GetScreenPosition() - origin, grid->GetSize()), wxRect(0, 0, 200, 691));
  old->Destroy();
}

TEST_F(LabPageTest, CopyGoesThroughMemoryAndLeavesNoFile) {
  OneOfEach();
  m_page->SetPageName("Page A");
  const std::string tmp = testing::TempDir() + "lab_page_tmp";
  std::filesystem::remove_all(tmp);
  std::filesystem::create_directories(tmp);
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  CLabPage* target = MakePage();
  EXPECT_TRUE(m_page->CopyTo(target));
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  EXPECT_EQ(target->GetPageName(), "Page A");
  EXPECT_TRUE(Bytes(target) == Bytes(m_page)) << FirstDifference(Bytes(target), Bytes(m_page));
  target->Destroy();
}

TEST_F(LabPageTest, AFailedCopyLeavesTheTargetAsItWas) {
  ASSERT_NE(m_page->AddGrid(0), nullptr);
  CLabPage* target = MakePage();
  ASSERT_NE(target->AddChart(1), nullptr);
  target->SetPageName("kept");
  // A page whose bytes cannot be read back: a window list holding a chart
  // where a meter belongs.
  const std::vector<BYTE> before = Bytes(target);
  std::vector<BYTE> bad = Bytes(m_page);
  bad.resize(bad.size() / 2);
  CArchive in(bad.data(), bad.size());
  EXPECT_THROW(target->Serialize(in), CArchiveException);
  EXPECT_EQ(Bytes(target), before);
  EXPECT_EQ(target->GetPageName(), "kept");
  target->Destroy();
}

class LabPageDragTest : public LabPageTest {
 protected:
  // Drags the bar of the root splitter from its middle 100 pixels right.
  void DragRootBar() {
    CLabSplitterWnd* root = m_page->GetSplitters().at(0);
    const int barX = root->GetColumnInfo(0).nCurSize + 4;
    const wxPoint from = root->ClientToScreen(wxPoint(barX, 300));
    wxUIActionSimulator sim;
    sim.MouseMove(from);
    wxtest::RunLoop(30);
    sim.MouseDown();
    wxtest::RunLoop(30);
    for (int dx = 10; dx <= 100; dx += 10) {
      sim.MouseMove(from + wxPoint(dx, 0));
      wxtest::RunLoop(10);
    }
    sim.MouseUp();
    wxtest::RunLoop(50);
  }
};

TEST_F(LabPageDragTest, ADraggedBarMovesItsPanesAndMarksTheDocument) {
  OneOfEach();
  m_doc.m_bModified = FALSE;
  DragRootBar();
  EXPECT_NEAR(RectOf(Wnd(PAGE_KIND_GRID, 0)).width, 300, 2);
  EXPECT_NEAR(RectOf(Wnd(PAGE_KIND_CHART, 0)).x, 309, 2);
  EXPECT_TRUE(m_doc.m_bModified);
}

TEST_F(LabPageDragTest, OnALockedPageNothingMoves) {
  OneOfEach();
  m_page->SetLocked(TRUE);
  m_doc.m_bModified = FALSE;
  DragRootBar();
  EXPECT_EQ(RectOf(Wnd(PAGE_KIND_GRID, 0)).width, 200);
  EXPECT_FALSE(m_doc.m_bModified);
  // A new window rebuilds the layout unlocked.
  ASSERT_NE(m_page->AddGrid(0), nullptr);
  EXPECT_FALSE(m_page->IsLocked());
  EXPECT_FALSE(m_page->GetSplitters().at(0)->IsLocked());
}

TEST_F(LabPageTest, AWindowRemovedFromItsOwnMenuIsGoneAfterItsHandler) {
  OneOfEach();
  CLabWnd* grid = Wnd(PAGE_KIND_GRID, 0);
  // The menu's delete command, as the popup menu sends it: it runs inside
  // the window's own handler and the toolkit goes on with the window after
  // it, so the window must outlive it (AddressSanitizer reports a use after
  // free otherwise).
  wxCommandEvent command(wxEVT_MENU, CLabWnd::ToMenuItemId(ID_LAB_DELETE));
  command.SetEventObject(grid);
  grid->ProcessWindowEvent(command);
  EXPECT_EQ(m_page->GetCount(PAGE_KIND_GRID), 0);
  wxtest::RunLoop(50);
  EXPECT_EQ(RectOf(Wnd(PAGE_KIND_CHART, 0)), wxRect(109, 0, 891, 800));
}

// A bound sensor of a given type, for the chart's same-sensor-type rule.
class CTypedSensor : public IBoundSensor {
 public:
  explicit CTypedSensor(int type) : m_type(type) {}
  int GetType() const override { return m_type; }
  int GetRange() const override { return 0; }
  int GetDecimals() const override { return 2; }
  double GetRangeMin() const override { return 0; }
  double GetRangeMax() const override { return 1; }
  std::string GetUnit() const override { return ""; }
  std::string GetSymbol() const override { return "s"; }
  std::string GetDescription() const override { return "s"; }
  std::string GetDefaultSymbol() const override { return "s"; }
  std::string GetDefaultDescription() const override { return "s"; }
  std::string GetTypeName() const override { return "s"; }
  int GetChannelIndex() const override { return 0; }

 private:
  int m_type;
};

class LabPageColumnsTest : public LabPageTest {
 protected:
  void SetUp() override {
    LabPageTest::SetUp();
    if (IsSkipped()) return;
    m_time = AddColumn(DT_TIME, "t", "s", TRUE);
    m_force = AddColumn(DT_SENSOR, "F", "N", TRUE);
    m_force->BindSensor(&m_forceSensor);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    for (CDataItem* item : m_added) item->BindSensor(nullptr);
    LabPageTest::TearDown();
  }
  CLabChart* Chart(int i) const { return static_cast<CLabChart*>(Wnd(PAGE_KIND_CHART, i)); }

  CTypedSensor m_forceSensor{2};
  CTypedSensor m_forceSensor2{2};
  CTypedSensor m_tempSensor{7};
  CDataItem* m_time = nullptr;
  CDataItem* m_force = nullptr;
};

TEST_F(LabPageColumnsTest, ANewSensorColumnJoinsAChartOfItsTypeOrGetsANewOne) {
  CLabGrid* grid = m_page->AddGrid(0);
  CLabMeter* meter = m_page->AddMeter(1);
  CLabChart* chart = m_page->AddChart(1);
  chart->RemoveAllItems();
  chart->SetXItem(m_time);
  chart->ShowYItem(m_force, TRUE);
  meter->SetDataItem(m_force);

  CDataItem* force2 = AddColumn(DT_SENSOR, "F2", "N", TRUE);
  force2->BindSensor(&m_forceSensor2);
  m_page->OnNewDataItem(force2, 0);
  EXPECT_TRUE(chart->HasYItem(force2));
  EXPECT_EQ(m_page->GetCount(PAGE_KIND_CHART), 1);
  EXPECT_EQ(m_page->GetCount(PAGE_KIND_METER), 2);  // no empty meter took it
  EXPECT_NE(std::find(grid->GetItems().begin(), grid->GetItems().end(), force2), grid->GetItems().end());

  CDataItem* temp = AddColumn(DT_SENSOR, "T", "C", TRUE);
  temp->BindSensor(&m_tempSensor);
  m_page->OnNewDataItem(temp, 0);
  ASSERT_EQ(m_page->GetCount(PAGE_KIND_CHART), 2);
  EXPECT_EQ(Chart(1)->GetXItem(), m_time);
  EXPECT_TRUE(Chart(1)->HasYItem(temp));
}

TEST_F(LabPageColumnsTest, AHiddenPageGetsNoNewMeterOrChart) {
  CLabGrid* grid = m_page->AddGrid(0);
  CLabMeter* empty = m_page->AddMeter(1);
  empty->SetDataItem(nullptr);
  m_page->Hide();
  CDataItem* temp = AddColumn(DT_SENSOR, "T", "C", TRUE);
  temp->BindSensor(&m_tempSensor);
  m_page->OnNewDataItem(temp, 0);
  EXPECT_EQ(empty->GetDataItem(), temp);
  EXPECT_NE(std::find(grid->GetItems().begin(), grid->GetItems().end(), temp), grid->GetItems().end());
  CDataItem* other = AddColumn(DT_SENSOR, "T2", "C", TRUE);
  m_page->OnNewDataItem(other, 0);
  EXPECT_EQ(m_page->GetCount(PAGE_KIND_METER), 1);
  EXPECT_EQ(m_page->GetCount(PAGE_KIND_CHART), 0);
  m_page->Show();
}

TEST_F(LabPageColumnsTest, AUserFormulaColumnAddsNoMeter) {
  CDataItem* formula = AddColumn(DT_EXPR, "E", "", TRUE);
  m_page->OnNewDataItem(formula, 0);
  EXPECT_EQ(m_page->GetCount(PAGE_KIND_METER), 0);
  formula->SetOrigin(3);
  m_page->OnNewDataItem(formula, 0);
  EXPECT_EQ(m_page->GetCount(PAGE_KIND_METER), 1);
}

TEST_F(LabPageColumnsTest, ManualRecordingDropsTheTimeColumnAndBackRestoresIt) {
  CLabGrid* grid = m_page->AddGrid(0);
  grid->ShowItem(m_time, TRUE);
  CLabChart* chart = m_page->AddChart(1);
  chart->RemoveAllItems();
  chart->SetXItem(m_time);
  chart->ShowYItem(m_force, TRUE);
  m_page->OnSamplingModeChanged(0, 2);
  EXPECT_EQ(m_page->GetCount(PAGE_KIND_CHART), 0);
  EXPECT_EQ(std::find(grid->GetItems().begin(), grid->GetItems().end(), m_time), grid->GetItems().end());
  wxtest::RunLoop(20);
  m_page->OnSamplingModeChanged(2, 0);
  EXPECT_NE(std::find(grid->GetItems().begin(), grid->GetItems().end(), m_time), grid->GetItems().end());
  ASSERT_EQ(m_page->GetCount(PAGE_KIND_CHART), 1);
  EXPECT_TRUE(Chart(0)->HasYItem(m_force));
  ASSERT_EQ(m_page->GetCount(PAGE_KIND_METER), 1);
  EXPECT_EQ(static_cast<CLabMeter*>(Wnd(PAGE_KIND_METER, 0))->GetDataItem(), m_force);
}

// A window the page gives up lives on until the toolkit is idle again (its
// own handler may be running). From the moment it is given up it holds no
// column: the experiment's emptying deletes every column without a word to
// any window, and may come first (the window's deletion then touched the
// deleted columns, a use after free under AddressSanitizer).
TEST_F(LabPageColumnsTest, AWindowThePageGivesUpHoldsNoColumnTillItIsDeleted) {
  CLabGrid* grid = m_page->AddGrid(0);
  CLabMeter* meter = m_page->AddMeter(1);
  meter->SetDataItem(m_force);
  CLabChart* chart = m_page->AddChart(1);
  chart->RemoveAllItems();
  chart->SetXItem(m_time);
  chart->ShowYItem(m_force, TRUE);
  wxtest::RunLoop(20);
  ASSERT_TRUE(m_time->HasObserver(grid));
  ASSERT_TRUE(m_force->HasObserver(meter));

  // The photogate's recording has no use for the chart over time; the
  // table and the meter are deleted from their own menus.
  m_page->OnSamplingModeChanged(0, 3);
  for (CLabWnd* w : {static_cast<CLabWnd*>(grid), static_cast<CLabWnd*>(meter)}) {
    wxCommandEvent command(wxEVT_MENU, CLabWnd::ToMenuItemId(ID_LAB_DELETE));
    command.SetEventObject(w);
    w->ProcessWindowEvent(command);
  }
  ASSERT_EQ(m_page->GetCount(PAGE_KIND_CHART), 0);
  ASSERT_EQ(m_page->GetCount(PAGE_KIND_GRID), 0);
  ASSERT_EQ(m_page->GetCount(PAGE_KIND_METER), 0);
  EXPECT_EQ(chart->GetXItem(), nullptr);
  EXPECT_TRUE(chart->GetYItems().empty());
  EXPECT_TRUE(grid->GetItems().empty());
  EXPECT_EQ(meter->GetDataItem(), nullptr);
  for (CDataItem* item : m_group->GetItems())
    for (CLabWnd* w : {static_cast<CLabWnd*>(grid), static_cast<CLabWnd*>(meter), static_cast<CLabWnd*>(chart)})
      EXPECT_FALSE(item->HasObserver(w)) << item->GetSymbol() << " " << w->GetKind();

  // The columns go before the toolkit is idle, untold, as the emptying of
  // the experiment deletes them; then the toolkit deletes the windows.
  for (CDataItem* item : {m_force, m_time}) {
    item->BindSensor(nullptr);
    m_added.erase(std::find(m_added.begin(), m_added.end(), item));
    m_group->RemoveItem(item, FALSE);
  }
  m_time = m_force = nullptr;
  wxtest::RunLoop(30);
}

TEST_F(LabPageColumnsTest, EmptyMetersAndChartsGoTogether) {
  // New windows take default columns; these are emptied again.
  m_page->AddMeter(1)->SetDataItem(nullptr);
  m_page->AddMeter(1)->SetDataItem(nullptr);
  m_page->AddMeter(1)->SetDataItem(m_force);
  m_page->AddChart(1)->RemoveAllItems();
  m_page->AddGrid(0);
  m_page->RemoveEmptyWindows();
  wxtest::RunLoop(30);
  EXPECT_EQ(m_page->GetCount(PAGE_KIND_METER), 1);
  EXPECT_EQ(m_page->GetCount(PAGE_KIND_CHART), 0);
  EXPECT_EQ(m_page->GetCount(PAGE_KIND_GRID), 1);
  EXPECT_EQ(m_page->GetSplitters().size(), 1u);
}

TEST_F(LabPageTest, SpecialPageHostsTheWindowOfItsType) {
  for (int type : {static_cast<int>(SENSOR_GEIGER), 10, 56, 3}) {
    auto* page = new CPageSpec;
    page->SetSensorType(type);
    ASSERT_TRUE(page->Create(m_frame, wxRect(0, 0, 700, 500), 0, 1));
    wxtest::RunLoop(20);
    if (type == 3) {
      EXPECT_EQ(page->GetSpecDlg(), nullptr);
      const BYTE bytes[2] = {1, 2};
      page->OnRecvSpecData(2, bytes);  // nothing to hand them to
      page->OnStartSampling();
      page->OnAppendData(10, FALSE);
    } else {
      ASSERT_NE(page->GetSpecDlg(), nullptr) << type;
      page->SetSize(900, 650);
      wxtest::RunLoop(20);
      const wxRect r = page->GetSpecDlg()->GetRect();
      // Placed again in the new client area: centred.
      EXPECT_NEAR(r.x + r.width / 2, 450, 2) << type;
    }
    page->Destroy();
    wxtest::RunLoop(10);
  }
}

}  // namespace
