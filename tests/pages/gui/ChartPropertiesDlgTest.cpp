/*
 * Drives the chart properties dialog against a real chart window and checks what OK, a refused OK
 * and Cancel leave behind. The fixture builds a chart with known columns and ranges; a test then
 * opens the dialog without a modal loop, writes into its controls and sends the button event
 * itself. Results are read back from the chart, from the profile that remembers the scale choices,
 * and from the scripted message service. The profile, the active document and the dialog's zoom
 * hook reach beyond a single dialog, so the fixture sets up the first two before the chart exists
 * and resets the last two afterwards.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WxTestSupport.h"
#include "base/MessageService.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "data/gui/DataManagerTree.h"
#include "pages/gui/ChartPropertiesDlg.h"
#include "pages/gui/LabChart.h"
#include "platform/win/Profile.h"
#include "support/LabWindowTest.h"
#include "support/PageStandIns.h"

namespace {

class CChartPage : public standin::CPage {
 public:
  void RemoveWindow(CLabWnd* pWnd) override { pWnd->Destroy(); }
};

// Returns the whole file as text. A file that can't be opened gives an empty string, so a search
// for a key in it finds nothing.
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ChartPropertiesDlgTest : public wxtest::LabWindowTest {
 protected:
  void SetUp() override {
    LabWindowTest::SetUp();
    // A skip raised in the base SetUp only leaves that function, so it has to be tested here
    // before windows are created.
    if (IsSkipped()) return;
    UseProfile("chart_dialog_profile.ini");
    theApp.SetActiveDocument(&m_doc);
    SetMessageService(&m_messages);
    UseLiveGroup();
    // The four columns have different ranges (t 0 to 4, v1 -8 to 8, v -2 to 2, a -5 to 5), so an
    // axis range read back later tells which column supplied it.
    m_time = Add(DT_TIME, "t", "s", 0, 4);
    // "v1" is listed before "v", whose full name begins it.
    m_v1 = Add(DT_NUMBER, "v1", "m/s", -8, 8);
    m_v = Add(DT_NUMBER, "v", "m/s", -2, 2);
    m_a = Add(DT_NUMBER, "a", "", -5, 5);
    m_frame = wxtest::ShowFrame("chart", wxSize(640, 480), 0);
    m_chart = new CLabChart(0);
    m_chart->SetOwnerPage(&m_page);
    ASSERT_TRUE(m_chart->Create(wxRect(0, 0, 640, 480), m_frame, 1000));
    m_chart->Show();
    m_chart->RemoveAllItems();
    m_chart->SetXItem(m_v);
    m_chart->ShowYItem(m_a, TRUE);
    // Set after the columns, so that each test starts from X 0 to 10 and Y -1 to 3 whatever adding
    // the columns did to the axes. Neither pair equals a column's own range.
    m_chart->SetXRange(0, 10);
    m_chart->SetYRange(-1, 3);
    wxtest::RunLoop(20);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    // The hook is static and would otherwise stay set for the tests that follow.
    CLabChartDlg::SetZoomToData({});
    LabWindowTest::TearDown();
    // The application holds a pointer to a member of this fixture, so it must be cleared before
    // the fixture is destroyed.
    theApp.SetActiveDocument(nullptr);
  }

  CDataItem* Add(int type, const char* symbol, const char* unit, double lo, double hi) {
    CDataItem* item = AddColumn(type, symbol, unit, FALSE);
    item->SetValueRange(lo, hi);
    return item;
  }

  static void Press(CLabChartDlg& dlg, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(&dlg);
    // ProcessEvent runs the handlers before it returns, so the caller can check the chart and the
    // dialog on the next line.
    dlg.GetEventHandler()->ProcessEvent(e);
  }
  // Compares whole entries with case, so "v" doesn't match "v1"; a missing name gives wxNOT_FOUND.
  static int Entry(wxChoice* list, const char* name) { return list->FindString(name, true); }
  // Ticks or clears a column's box in the Y tree.
  static void Tick(CLabChartDlg& dlg, CDataItem* item, bool checked) {
    const wxTreeItemId node = dlg.GetYColumns()->FindItemNode(item);
    // A failed assertion leaves only Tick; the calling test goes on with the box unchanged.
    ASSERT_TRUE(node.IsOk());
    dlg.GetYColumns()->SetNodeChecked(node, checked);
  }

  // What OK may change on the chart. Columns are held as pointers, so a comparison checks which
  // columns are shown, not their data.
  struct TChartState {
    double xmin, xmax, ymin, ymax;
    CDataItem* x;
    std::vector<CDataItem*> ys;
    BOOL lines, points;
  };
  TChartState State() const {
    // The struct is filled by position: the order must match its declaration, and two swapped
    // limits would still compile.
    return {m_chart->GetXMin(), m_chart->GetXMax(), m_chart->GetYMin(), m_chart->GetYMax(),
            m_chart->GetXItem(), m_chart->GetYItems(), m_chart->IsLinesShown(),
            m_chart->IsPointsShown()};
  }
  void ExpectState(const TChartState& s) const {
    EXPECT_DOUBLE_EQ(m_chart->GetXMin(), s.xmin);
    EXPECT_DOUBLE_EQ(m_chart->GetXMax(), s.xmax);
    EXPECT_DOUBLE_EQ(m_chart->GetYMin(), s.ymin);
    EXPECT_DOUBLE_EQ(m_chart->GetYMax(), s.ymax);
    EXPECT_EQ(m_chart->GetXItem(), s.x);
    EXPECT_EQ(m_chart->GetYItems(), s.ys);
    EXPECT_EQ(m_chart->IsLinesShown(), s.lines);
    EXPECT_EQ(m_chart->IsPointsShown(), s.points);
  }

  CLabChart* m_chart = nullptr;
  CChartPage m_page;
  datatest::CFakeDocument m_doc;
  CScriptedMessages m_messages;
  CDataItem* m_time = nullptr;
  CDataItem* m_v1 = nullptr;
  CDataItem* m_v = nullptr;
  CDataItem* m_a = nullptr;
};

TEST_F(ChartPropertiesDlgTest, OpensWithTheChartAndTheRememberedScales) {
  CLabChartDlg dlg(m_chart, m_frame);
  dlg.Show();
  wxtest::RunLoop(20);
  // A fresh profile: Y automatic, X manual.
  EXPECT_EQ(dlg.GetYScale()->GetSelection(), CHART_SCALE_AUTO);
  EXPECT_EQ(dlg.GetXScale()->GetSelection(), CHART_SCALE_MANUAL);
  EXPECT_FALSE(dlg.GetTop()->IsEnabled());
  EXPECT_FALSE(dlg.GetBottom()->IsEnabled());
  EXPECT_TRUE(dlg.GetLeft()->IsEnabled());
  EXPECT_EQ(dlg.GetLeft()->GetValue(), "0");
  EXPECT_EQ(dlg.GetRight()->GetValue(), "10");
  // The greyed Y edits still show the chart's limits: top is the maximum, 3, and bottom the
  // minimum, -1.
  EXPECT_EQ(dlg.GetTop()->GetValue(), "3");
  EXPECT_EQ(dlg.GetBottom()->GetValue(), "-1");
  // The X list shows the X column itself, not "v1" listed earlier.
  EXPECT_EQ(dlg.GetXColumnAt(dlg.GetXColumn()->GetSelection()), m_v);
  // Confirms the setup: "v1" really stands above the selected entry, so a search by prefix from
  // the top would have met it first.
  EXPECT_LT(Entry(dlg.GetXColumn(), "v1"), dlg.GetXColumn()->GetSelection());
  EXPECT_EQ(dlg.GetYColumns()->GetCheckMode(), TREE_CHECK_COLUMNS_CLICKED);
  EXPECT_EQ(dlg.GetYColumns()->GetCheckedItems(), std::vector<CDataItem*>{m_a});
  EXPECT_TRUE(dlg.GetLines()->GetValue());
  EXPECT_FALSE(dlg.GetPoints()->GetValue());
  // "自动比例" for X greys its edits.
  dlg.GetXScale()->SetSelection(CHART_SCALE_AUTO);
  // SetSelection sends no event in wxWidgets, so the handler a user's choice would trigger is
  // called by hand.
  dlg.OnXScaleChanged();
  EXPECT_FALSE(dlg.GetLeft()->IsEnabled());
  EXPECT_FALSE(dlg.GetRight()->IsEnabled());
  EXPECT_EQ(dlg.GetXScaleMode(), CHART_SCALE_AUTO);
  Press(dlg, wxID_CANCEL);
}

// With a fresh profile Y opens as automatic; destroying another chart window beforehand is what
// makes it manual here.
TEST_F(ChartPropertiesDlgTest, AfterAChartWindowWasDestroyedBothScalesAreManual) {
  auto* other = new CLabChart(0);
  ASSERT_TRUE(other->Create(wxRect(0, 0, 200, 150), m_frame, 1001));
  other->Destroy();
  wxtest::RunLoop(10);
  CLabChartDlg dlg(m_chart, m_frame);
  dlg.Show();
  EXPECT_EQ(dlg.GetYScale()->GetSelection(), CHART_SCALE_MANUAL);
  EXPECT_EQ(dlg.GetXScale()->GetSelection(), CHART_SCALE_MANUAL);
  EXPECT_TRUE(dlg.GetTop()->IsEnabled());
  Press(dlg, wxID_CANCEL);
}

// Four visits to the dialog in a fixed order: each starts from the chart and the remembered scales
// the one before it left.
TEST_F(ChartPropertiesDlgTest, OkChangesAxesColumnsAndStyle) {
  {
    // OK with the X column unchanged: the manual ranges, the Y columns and
    // the style; the profile takes both list choices.
    CLabChartDlg dlg(m_chart, m_frame);
    dlg.Show();
    dlg.GetYScale()->SetSelection(CHART_SCALE_MANUAL);
    dlg.OnYScaleChanged();
    dlg.GetLeft()->ChangeValue("1");
    dlg.GetRight()->ChangeValue("3.5");
    dlg.GetTop()->ChangeValue("20");
    dlg.GetBottom()->ChangeValue("-20");
    Tick(dlg, m_a, false);
    Tick(dlg, m_v1, true);
    Tick(dlg, m_time, true);
    dlg.GetPoints()->SetValue(true);
    dlg.GetLines()->SetValue(false);
    Press(dlg, wxID_OK);
    EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
    EXPECT_TRUE(m_messages.GetShown().empty());
  }
  EXPECT_DOUBLE_EQ(m_chart->GetXMin(), 1);
  EXPECT_DOUBLE_EQ(m_chart->GetXMax(), 3.5);
  // The Y range typed in the same visit that added Y columns is what the
  // axis shows (the columns' range once replaced it).
  EXPECT_EQ(m_chart->GetXItem(), m_v);
  // The order is that in which the fixture added the columns, not that of ticking: t was ticked
  // last and comes first.
  EXPECT_EQ(m_chart->GetYItems(), (std::vector<CDataItem*>{m_time, m_v1}));
  EXPECT_DOUBLE_EQ(m_chart->GetYMin(), -20);
  EXPECT_DOUBLE_EQ(m_chart->GetYMax(), 20);
  EXPECT_TRUE(m_chart->IsPointsShown());
  EXPECT_FALSE(m_chart->IsLinesShown());
  EXPECT_EQ(GetProfileInt("Chart", "DefYProportion", -1), CHART_SCALE_MANUAL);
  EXPECT_EQ(GetProfileInt("Chart", "DefXProportion", -1), CHART_SCALE_MANUAL);
  {
    // Another X column and a range typed for it: the typed range (the
    // column's range once replaced it: choose V, type 0-20, OK, 0-100).
    CLabChartDlg dlg(m_chart, m_frame);
    dlg.Show();
    EXPECT_EQ(dlg.GetYScale()->GetSelection(), CHART_SCALE_MANUAL);  // remembered
    dlg.GetXColumn()->SetSelection(Entry(dlg.GetXColumn(), "v1"));
    dlg.GetLeft()->ChangeValue("2");
    dlg.GetRight()->ChangeValue("4");
    Press(dlg, wxID_OK);
  }
  EXPECT_EQ(m_chart->GetXItem(), m_v1);
  EXPECT_DOUBLE_EQ(m_chart->GetXMin(), 2);
  EXPECT_DOUBLE_EQ(m_chart->GetXMax(), 4);
  EXPECT_DOUBLE_EQ(m_chart->GetYMin(), -20);  // untouched, columns unchanged
  EXPECT_DOUBLE_EQ(m_chart->GetYMax(), 20);
  {
    // Another X column and another Y column, the ranges left as shown: the
    // new columns' ranges.
    CLabChartDlg dlg(m_chart, m_frame);
    dlg.Show();
    // Both scales are manual by now and the edits show X 2 to 4 and Y -20 to 20. As nobody types
    // over them, X takes t's 0 to 4 and Y takes 0-centred -8 to 8 from v1, the one column left
    // ticked.
    dlg.GetXColumn()->SetSelection(Entry(dlg.GetXColumn(), "t"));
    Tick(dlg, m_time, false);
    Press(dlg, wxID_OK);
  }
  EXPECT_EQ(m_chart->GetXItem(), m_time);
  EXPECT_DOUBLE_EQ(m_chart->GetXMin(), 0);
  EXPECT_DOUBLE_EQ(m_chart->GetXMax(), 4);
  EXPECT_EQ(m_chart->GetYItems(), std::vector<CDataItem*>{m_v1});
  EXPECT_DOUBLE_EQ(m_chart->GetYMin(), -8);
  EXPECT_DOUBLE_EQ(m_chart->GetYMax(), 8);
  {
    // Every check mark removed: no curves, the style only stored.
    CLabChartDlg dlg(m_chart, m_frame);
    dlg.Show();
    for (CDataItem* y : dlg.GetYColumns()->GetCheckedItems()) Tick(dlg, y, false);
    dlg.GetLines()->SetValue(true);
    Press(dlg, wxID_OK);
  }
  EXPECT_TRUE(m_chart->GetYItems().empty());
  EXPECT_TRUE(m_chart->IsLinesShown());
  // Points were switched on in the first visit and no later visit touched them.
  EXPECT_TRUE(m_chart->IsPointsShown());
}

TEST_F(ChartPropertiesDlgTest, TheXColumnStaysWhenAnotherNameBeginsWithIt) {
  // Before, the X list selected "v1" (whose name begins with "v") and OK
  // silently made it the X column.
  CLabChartDlg dlg(m_chart, m_frame);
  dlg.Show();
  Press(dlg, wxID_OK);
  EXPECT_EQ(m_chart->GetXItem(), m_v);
}

TEST_F(ChartPropertiesDlgTest, AutomaticScalesFitTheDataThroughTheChartsZoom) {
  std::vector<int> zooms;
  // The replacement only records the calls, so this checks what the dialog asks for and not the
  // resulting ranges.
  CLabChartDlg::SetZoomToData([&](CLabChart* chart, int axes) {
    EXPECT_EQ(chart, m_chart);
    zooms.push_back(axes);
  });
  CLabChartDlg dlg(m_chart, m_frame);
  dlg.Show();
  dlg.GetXScale()->SetSelection(CHART_SCALE_AUTO);
  dlg.OnXScaleChanged();
  Press(dlg, wxID_OK);
  // Two separate calls, 1 and then 2. Y needs no selection above because a fresh profile already
  // opens it as automatic.
  EXPECT_EQ(zooms, (std::vector<int>{1, 2}));
  EXPECT_EQ(GetProfileInt("Chart", "DefXProportion", -1), CHART_SCALE_AUTO);
  EXPECT_EQ(GetProfileInt("Chart", "DefYProportion", -1), CHART_SCALE_AUTO);
}

TEST_F(ChartPropertiesDlgTest, ValidationRefusesAndCancelChangesNothing) {
  const TChartState before = State();
  CLabChartDlg dlg(m_chart, m_frame);
  dlg.Show();
  wxtest::RunLoop(20);
  dlg.GetLeft()->ChangeValue("10");
  dlg.GetRight()->ChangeValue("5");
  // A new X column and a new tick are pending along with the bad range, so the unchanged state
  // below shows that a refused OK applies no part of the input.
  dlg.GetXColumn()->SetSelection(Entry(dlg.GetXColumn(), "t"));
  Tick(dlg, m_v1, true);
  Press(dlg, wxID_OK);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, "左边的数值不能大于等于右边！");
  EXPECT_EQ(m_messages.GetShown()[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_TRUE(dlg.IsShown());
  long from = -1, to = -1;
  dlg.GetLeft()->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  // The end of the selection is the length of "10".
  EXPECT_EQ(to, 2);  // the whole text selected
  // An empty edit in the automatic Y scale is refused too.
  dlg.GetLeft()->ChangeValue("1");
  dlg.GetBottom()->ChangeValue("");
  // Left is now 1, below right's 5, so the X check passes and the empty bottom edit is what gets
  // refused.
  Press(dlg, wxID_OK);
  ASSERT_EQ(m_messages.GetShown().size(), 2u);
  EXPECT_EQ(m_messages.GetShown()[1].text, "数值为空，名字最少要包含一个数！");
  EXPECT_TRUE(dlg.IsShown());
  ExpectState(before);
  // Cancel: the chart and the profile as they were.
  const int marks = m_doc.m_nMarks;
  Press(dlg, wxID_CANCEL);
  EXPECT_FALSE(dlg.IsShown());
  ExpectState(before);
  // The count was taken after both refusals, so this covers Cancel alone.
  EXPECT_EQ(m_doc.m_nMarks, marks);
  EXPECT_EQ(FileText(m_profile).find("DefXProportion"), std::string::npos);
  // Getting the default -7 back means that no Y choice was stored.
  EXPECT_EQ(GetProfileInt("Chart", "DefYProportion", -7), -7);
}

}  // namespace
