#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "WxTestSupport.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "app/TempDir.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "data/DataType.h"
#include "acquisition/CollectManager.h"
#include "pages/LabWndRules.h"
#include "app/gui/WidgetPicture.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabMeter.h"
#include "app/gui/DocumentClasses.h"
#include "platform/afx/Archive.h"
#include "platform/win/Profile.h"
#include "support/LabWindowTest.h"
#include "support/PageStandIns.h"

namespace {

// Stands in for the experiment page.
class CStubPage : public standin::CPage {
 public:
  // The others are deselected before the base class records the new window, so at most one listed
  // window stays selected. Windows missing from m_windows are not touched.
  void SelectWindow(CLabWnd* pWnd) override {
    for (CLabWnd* w : m_windows)
      if (w != pWnd && w->IsSelected()) w->SetSelected(FALSE);
    CPage::SelectWindow(pWnd);
  }
  // The window leaves the list before it is destroyed, since SelectWindow walks that list and
  // would otherwise reach a dead pointer. Tests may afterwards compare the pointer but not use it.
  void RemoveWindow(CLabWnd* pWnd) override {
    CPage::RemoveWindow(pWnd);
    std::erase(m_windows, pWnd);
    pWnd->Destroy();
  }

  // Borrowed pointers, entered by the tests themselves; the frame owns the windows as its
  // children.
  std::vector<CLabWnd*> m_windows;
};

// Answers every message with IDOK at once, so a reported failure cannot block the test, and keeps
// the texts in order.
class CRecordingMessages : public IMessageService {
 public:
  int Show(const std::string& text, UINT type) override {
    m_texts.push_back(text);
    return IDOK;
  }
  std::vector<std::string> m_texts;
};

// Plays both the report and its source. m_bOpen decides whether GetReport finds an open report, so
// one object covers both cases.
class CStubReport : public ILabReport, public ILabReportSource {
 public:
  BOOL PasteAtPlaceholder(const std::string& placeholder) override {
    m_pasted.push_back(placeholder);
    return TRUE;
  }
  ILabReport* GetReport() override { return m_bOpen ? this : nullptr; }
  BOOL m_bOpen = FALSE;
  std::vector<std::string> m_pasted;
};

constexpr double kRate = 50.0;  // rows per second
// 5 rows at 50 per second make 0.1 s of data; the axis positions expected in the tests rest on
// these two numbers.
constexpr int kRowsPerTick = 5;  // one 100 ms refresh tick

class LabChartTest : public wxtest::LabWindowTest {
 protected:
  void SetUp() override {
    LabWindowTest::SetUp();
    if (IsSkipped()) return;
    // Settings go to a profile of this fixture's own, which the destruction test below writes and
    // reads.
    UseProfile("lab_chart_profile.ini");
    SetMessageService(&m_messages);
    theApp.SetRunState(0);
    UseLiveGroup();
    m_time = Add(DT_TIME, "t", "s");
    m_time->SetValueRange(0, 4);
    // The ranges widen by one per sensor, from -2..2 for F to -5..5 for T, so that a union of
    // ranges can be told from a single one. Only F has a unit, which the axis title test needs.
    const char* names[] = {"F", "v", "p", "T"};
    for (int i = 0; i < 4; ++i) {
      m_sensors.push_back(Add(DT_SENSOR, names[i], i == 0 ? "N" : ""));
      m_sensors.back()->SetValueRange(-2.0 - i, 2.0 + i);
    }
    m_frame = wxtest::ShowFrame("chart", wxSize(800, 600));
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    LabWindowTest::TearDown();
    // A test may set this to a report that is a local of its body and has ended by now.
    SetLabReportSource(nullptr);
    theApp.SetRunState(0);
  }

  CDataItem* Add(int type, const char* symbol, const char* unit) {
    return AddColumn(type, symbol, unit, TRUE);
  }

  // The chart belongs to the frame and goes with it or through Remove. With columns, the old ones
  // are cleared first, so sensor i is exactly curve i + 1. Without, the chart keeps what Create
  // left, and tests that need a known set call RemoveAllItems themselves.
  CLabChart* MakeChart(BOOL withColumns = TRUE) {
    CLabChart* chart = new CLabChart(0);
    chart->SetOwnerPage(&m_page);
    m_page.m_windows.push_back(chart);
    EXPECT_TRUE(chart->Create(wxRect(0, 0, 800, 600), m_frame, 1000));
    chart->Show();
    if (withColumns) {
      chart->RemoveAllItems();
      chart->SetXItem(m_time);
      for (CDataItem* s : m_sensors) chart->ShowYItem(s, TRUE);
    }
    wxtest::RunLoop(30);
    return chart;
  }

  // One refresh tick as the handler runs it: rows appended under the data
  // lock, then the page's OnAppendData with the handler's row count.
  void RecordTick(CLabChart* chart) {
    theDataLock.Lock();
    for (int k = 0; k < kRowsPerTick; ++k) {
      const double t = m_rows / kRate;
      m_time->AppendValue(t);
      for (std::size_t i = 0; i < m_sensors.size(); ++i) m_sensors[i]->AppendValue(std::sin(t + i) * (i + 1));
      ++m_rows;
    }
    // The lock is given back before the chart is told. The count passed on is the total since the
    // start, not the five rows of this tick.
    theDataLock.Unlock();
    chart->OnAppendData(m_rows, FALSE);
  }

  CChartData& Data(CLabChart* chart) { return chart->GetChart().GetSeriesGroup(1)->Data(); }

  CStubPage m_page;
  CRecordingMessages m_messages;
  CDataItem* m_time = nullptr;
  std::vector<CDataItem*> m_sensors;
  int m_rows = 0;
};

TEST_F(LabChartTest, FollowsARecordingOfFourSensorsThroughTheAppendedPointsPath) {
  CLabChart* chart = MakeChart();
  CChartPanel* control = chart->GetChart().GetControl();
  EXPECT_DOUBLE_EQ(chart->GetXMin(), 0);
  EXPECT_DOUBLE_EQ(chart->GetXMax(), 4);
  EXPECT_EQ(chart->GetAutoMode(), CLabChart::AUTO_SCROLL);

  theApp.SetRunState(1);
  chart->OnStartSampling();
  EXPECT_TRUE(chart->IsFollowing());
  EXPECT_TRUE(chart->IsXLive());
  chart->OnAppendData(0, FALSE);  // nothing recorded yet: the first-append flag stays armed

  int scrolls = 0, fullDrawTicks = 0;
  for (int tick = 1; tick <= 100; ++tick) {
    if (tick == 60) {
      // The second sensor's column goes mid-run: later curves move down one.
      CDataItem* gone = m_sensors[1];
      m_sensors.erase(m_sensors.begin() + 1);
      // Removing the column makes the chart drop its curve by itself. The pointer must also leave
      // m_sensors and m_added, as the later ticks and the cleanup would otherwise use a column
      // that is gone.
      m_group->RemoveItem(gone, TRUE);
      std::erase(m_added, gone);
      ASSERT_EQ(chart->GetYItems().size(), 3u);
      EXPECT_EQ(chart->GetYItems()[1], m_sensors[1]);
      EXPECT_EQ(Data(chart).GetSeriesCount(), 3);
      for (int r : {0, 100, m_rows - 1})
        EXPECT_DOUBLE_EQ(Data(chart).GetYValue(2, r + 1), m_sensors[1]->GetValue(r));
      EXPECT_EQ(Data(chart).Series(2)->Line().GetColor(), m_sensors[1]->GetColor());
      // Paints the redraw caused by the removal now, so it is not counted against the next tick.
      control->Update();
    }
    const double xmin = chart->GetXMin();
    const unsigned long full = control->GetFullDrawCount();
    const unsigned long appended = control->GetAppendDrawCount();
    RecordTick(chart);
    // Update forces the pending paint, without which the two draw counters would still show the
    // state before the tick.
    control->Update();
    const bool moved = chart->GetXMin() != xmin;
    scrolls += moved;
    const double first = (m_rows - kRowsPerTick) / kRate;
    if (moved) {
      // Re-centred on the tick's first new point, the width kept.
      EXPECT_NEAR(chart->GetXMin(), first - 2.0, 1e-9) << tick;
      EXPECT_NEAR(chart->GetXMax(), first + 2.0, 1e-9) << tick;
    } else if (tick > 1) {
      // A tick that stays inside the window may only draw the added points; a rise of the full
      // count would mean the whole chart was redrawn. Tick 1 is left out because the first append
      // sets the curves up.
      EXPECT_EQ(control->GetFullDrawCount(), full) << "full redraw on tick " << tick;
      EXPECT_GT(control->GetAppendDrawCount(), appended) << tick;
    }
    if (control->GetFullDrawCount() != full) ++fullDrawTicks;
    EXPECT_EQ(Data(chart).GetPointCount(1), m_rows) << tick;
  }
  EXPECT_EQ(m_rows, 500);
  EXPECT_EQ(Data(chart).GetPointCount(1), 500);
  EXPECT_DOUBLE_EQ(Data(chart).GetXValue(1, 500), m_time->GetValue(499));
  EXPECT_DOUBLE_EQ(Data(chart).GetYValue(3, 500), m_sensors[2]->GetValue(499));
  // 10 s through a 4 s window: the axis moved on the ticks that left it.
  EXPECT_EQ(scrolls, 3);
  EXPECT_LE(fullDrawTicks, scrolls + 2);
  EXPECT_NEAR(chart->GetXMin(), 6.3, 1e-9);
}

TEST_F(LabChartTest, AutoGrowWidensATimeAxisAndModeNoneKeepsIt) {
  CLabChart* grow = MakeChart();
  grow->SetAutoMode(CLabChart::AUTO_GROW);
  theApp.SetRunState(1);
  grow->OnStartSampling();
  // Entry i is the axis end after tick i + 1, so entry 40 belongs to rows 200 to 204, the last of
  // them at 4.08 s.
  std::vector<double> maxima;
  for (int tick = 1; tick <= 45; ++tick) {
    RecordTick(grow);
    maxima.push_back(grow->GetXMax());
  }
  EXPECT_DOUBLE_EQ(maxima[39], 4.0);   // rows up to 3.98 s
  EXPECT_DOUBLE_EQ(maxima[40], 4.5);   // last row 4.08 s: pushed by at least 0.5
  EXPECT_DOUBLE_EQ(maxima[44], 4.5);   // 4.48 s still inside
  EXPECT_DOUBLE_EQ(grow->GetXMin(), 0.0);
  EXPECT_EQ(Data(grow).GetPointCount(1), m_rows);

  // Twenty more ticks reach row 324 at 6.48 s. The points are all stored, while the axis end stays
  // at 4.5.
  grow->SetAutoMode(CLabChart::AUTO_NONE);
  for (int tick = 0; tick < 20; ++tick) RecordTick(grow);
  EXPECT_DOUBLE_EQ(grow->GetXMax(), 4.5);  // stored, not scrolled to
  EXPECT_EQ(Data(grow).GetPointCount(1), m_rows);
}

TEST_F(LabChartTest, AChartOfUnsampledColumnsDoesNotFollowTheTicks) {
  CLabChart* chart = MakeChart();
  theApp.SetRunState(1);
  // A hosted chart would follow in any case, so this must be off for the test to mean something.
  chart->SetHosted(FALSE);
  // A chart with only a number Y column does not follow the ticks.
  CDataItem* number = Add(DT_NUMBER, "n", "");
  chart->RemoveAllYItems();
  chart->ShowYItem(number, TRUE);
  chart->SetXItem(number);
  chart->OnStartSampling();
  EXPECT_FALSE(chart->IsFollowing());
  RecordTick(chart);
  // The tick fills the time and sensor columns only. The number column stays empty, so the chart
  // has one point at most.
  EXPECT_LE(Data(chart).GetPointCount(1), 1);
}

TEST_F(LabChartTest, ContextMenuGreysDeleteWhileRecordingAndChecksTheState) {
  CLabChart* chart = MakeChart();
  // The menu is handed over to the caller and shows the state at the moment it was made. That is
  // why a new one is built after each change instead of asking the old one again.
  std::unique_ptr<wxMenu> idle(chart->MakeContextMenu());
  ASSERT_TRUE(idle);
  EXPECT_TRUE(idle->FindItem(CLabWnd::ToMenuItemId(ID_LAB_DELETE))->IsEnabled());
  EXPECT_TRUE(idle->FindItem(CLabWnd::ToMenuItemId(ID_CHART_LINES))->IsChecked());
  EXPECT_TRUE(idle->FindItem(CLabWnd::ToMenuItemId(ID_CHART_AUTOSCROLL))->IsChecked());
  EXPECT_FALSE(idle->FindItem(CLabWnd::ToMenuItemId(ID_CHART_POINTS))->IsChecked());

  theApp.SetRunState(1);  // fixed frequency, running
  std::unique_ptr<wxMenu> running(chart->MakeContextMenu());
  EXPECT_FALSE(running->FindItem(CLabWnd::ToMenuItemId(ID_LAB_DELETE))->IsEnabled());
  EXPECT_TRUE(running->FindItem(CLabWnd::ToMenuItemId(ID_LAB_PROPERTIES))->IsEnabled());
  EXPECT_TRUE(running->FindItem(CLabWnd::ToMenuItemId(ID_LAB_SAVEPICTURE))->IsEnabled());

  // Points and lines exclude each other: choosing points takes the check from lines and sets the
  // curve's line style to none. The autoscroll command is a switch, so running it once turns the
  // default off.
  EXPECT_TRUE(chart->ExecuteCommand(ID_CHART_POINTS));
  EXPECT_TRUE(chart->ExecuteCommand(ID_CHART_AUTOSCROLL));
  std::unique_ptr<wxMenu> after(chart->MakeContextMenu());
  EXPECT_TRUE(after->FindItem(CLabWnd::ToMenuItemId(ID_CHART_POINTS))->IsChecked());
  EXPECT_FALSE(after->FindItem(CLabWnd::ToMenuItemId(ID_CHART_LINES))->IsChecked());
  EXPECT_FALSE(after->FindItem(CLabWnd::ToMenuItemId(ID_CHART_AUTOSCROLL))->IsChecked());
  EXPECT_EQ(Data(chart).Series(1)->Line().GetStyle(), CHART_LINE_NONE);

  // Printing and preview are passed on to the page as command numbers. A command that neither
  // handles returns FALSE.
  EXPECT_TRUE(chart->ExecuteCommand(ID_LAB_PRINTCHART));
  EXPECT_TRUE(chart->ExecuteCommand(ID_LAB_PREVIEWCHART));
  EXPECT_EQ(m_page.m_commands, (std::vector<UINT>{32793, 32790}));
  EXPECT_FALSE(chart->ExecuteCommand(12345));
}

TEST_F(LabChartTest, SelectionTakesFocusBorderAndClearsTheOtherWindow) {
  CLabChart* a = MakeChart(FALSE);
  CLabChart* b = MakeChart(FALSE);
  a->SetSelected(TRUE);
  EXPECT_TRUE(a->GetWindowStyleFlag() & wxBORDER_SIMPLE);
  // The chart tells its page, and the page deselects the other window; a chart does not know its
  // neighbours.
  b->SetSelected(TRUE);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_FALSE(a->GetWindowStyleFlag() & wxBORDER_SIMPLE);
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(m_page.m_selected, (std::vector<CLabWnd*>{a, b}));
  b->SetHosted(TRUE);
  b->SetSelected(FALSE);
  EXPECT_TRUE(b->GetWindowStyleFlag() & wxBORDER_SIMPLE);  // a hosted chart keeps its look
}

// The selected window is seen to be selected: its picture (the toolkit
// drawing the window) has the thin dark border around it, and loses it when
// another window is selected. The style flag alone changed no pixel on
// this toolkit: a 200 x 100 meter kept its client size and its edges.
TEST_F(LabChartTest, TheSelectedWindowShowsItsBorderInItsPicture) {
  auto* meter = new CLabMeter(0);
  meter->SetOwnerPage(&m_page);
  m_page.m_windows.push_back(meter);
  ASSERT_TRUE(meter->Create(wxRect(10, 10, 200, 100), m_frame, 1001));
  meter->Show();
  CLabChart* chart = MakeChart();
  // MakeChart gives the chart the whole frame, so it is made smaller here to stand beside the
  // meter and above the grid.
  chart->SetSize(220, 10, 300, 200);
  auto* grid = new CLabGrid(0);
  grid->SetOwnerPage(&m_page);
  m_page.m_windows.push_back(grid);
  ASSERT_TRUE(grid->Create(wxRect(10, 220, 300, 150), m_frame, 1002));
  grid->Show();
  wxtest::RunLoop(50);
  // How many pixels of the window's outermost ring are dark, of how many.
  const auto ring = [](CLabWnd* w) {
    const wxImage image = DrawWidget(w);
    EXPECT_TRUE(image.IsOk());
    int dark = 0, all = 0;
    const auto dim = [&](int x, int y) {
      ++all;
      dark += image.GetRed(x, y) < 80 && image.GetGreen(x, y) < 80 && image.GetBlue(x, y) < 80;
    };
    for (int x = 0; x < image.GetWidth(); ++x) {
      dim(x, 0);
      dim(x, image.GetHeight() - 1);
    }
    for (int y = 1; y + 1 < image.GetHeight(); ++y) {
      dim(0, y);
      dim(image.GetWidth() - 1, y);
    }
    return std::make_pair(dark, all);
  };
  for (CLabWnd* w : std::vector<CLabWnd*>{meter, chart, grid}) {
    SCOPED_TRACE(w->GetKind());
    const auto before = ring(w);
    // Less than half, not none: a window's own content may put some dark pixels on its edge.
    EXPECT_LT(before.first, before.second / 2);
    w->SetSelected(TRUE);
    wxtest::RunLoop(50);
    EXPECT_EQ(w->GetClientSize(), w->GetSize());  // the border is drawn, not the toolkit's
    const auto selected = ring(w);
    // When selected, the whole ring must be dark; a single gap in the border fails this.
    EXPECT_EQ(selected.first, selected.second);
    // Another window selected: the border goes.
    CLabWnd* other = w == meter ? static_cast<CLabWnd*>(chart) : meter;
    other->SetSelected(TRUE);
    wxtest::RunLoop(50);
    EXPECT_FALSE(w->IsSelected());
    const auto after = ring(w);
    EXPECT_LT(after.first, after.second / 2);
    // Leaves nothing selected, so the next window's first picture starts without a border on the
    // others.
    other->SetSelected(FALSE);
  }
}

TEST_F(LabChartTest, SavedPictureReadsBackAndAFailedWriteIsReported) {
  CLabChart* chart = MakeChart();
  theApp.SetRunState(1);
  chart->OnStartSampling();
  // 30 ticks are 150 rows or 3 s, which fit the 0 to 4 s axis, so every recorded row lies within
  // the picture.
  for (int i = 0; i < 30; ++i) RecordTick(chart);
  wxtest::RunLoop(30);
  const std::string path = testing::TempDir() + "lab_chart_picture.bmp";
  // A picture left from an earlier run would let the reading below succeed without a write.
  std::remove(path.c_str());
  ASSERT_TRUE(chart->SavePictureTo(path));
  wxImage image;
  ASSERT_TRUE(image.LoadFile(path, wxBITMAP_TYPE_BMP));
  EXPECT_EQ(image.GetWidth(), 800);
  EXPECT_EQ(image.GetHeight(), 600);
  const COLORREF c = m_sensors[0]->GetColor();
  // Counts pixels in exactly the first sensor's colour, which shows that the curve itself, and not
  // just the frame and axes, reached the file.
  int curvePixels = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      curvePixels += image.GetRed(x, y) == GetRValue(c) && image.GetGreen(x, y) == GetGValue(c) &&
                     image.GetBlue(x, y) == GetBValue(c);
  EXPECT_GT(curvePixels, 50);
  EXPECT_TRUE(m_messages.m_texts.empty());

  // The folder does not exist, so writing fails. The chart returns FALSE and reports once, with
  // the path in the text.
  EXPECT_FALSE(chart->SavePictureTo("/nonexistent-folder/x/picture.bmp"));
  ASSERT_EQ(m_messages.m_texts.size(), 1u);
  EXPECT_NE(m_messages.m_texts[0].find("/nonexistent-folder/x/picture.bmp"), std::string::npos);

  CStubReport report;
  SetLabReportSource(&report);
  EXPECT_TRUE(chart->ExecuteCommand(ID_CHART_REPORT));  // no report: copied only
  EXPECT_TRUE(report.m_pasted.empty());
  // With a report open, the same command also pastes at the placeholder; both ways return TRUE.
  report.m_bOpen = TRUE;
  EXPECT_TRUE(chart->ExecuteCommand(ID_CHART_REPORT));
  EXPECT_EQ(report.m_pasted, (std::vector<std::string>{LoadStr(IDS_REPORT_PLACEHOLDER)}));
}

// "存储图...": a name without an extension gets ".bmp" also in a folder
// whose name has a dot (the extension was added only to a path without
// any dot); the file dialog has the program's title for saving a picture.
TEST_F(LabChartTest, APictureSavedIntoAFolderWithADotGetsItsExtension) {
  CLabChart* chart = MakeChart();
  TempDir dir;
  const std::string folder = dir / "lab.v2";
  std::filesystem::create_directories(folder);
  std::string proposed;
  // Replaces the file dialog: the answer is written through path, and TRUE stands for a confirmed
  // choice. The chosen name has no extension while its folder has a dot.
  CLabChart::SetPictureDialog([&](wxWindow*, const std::string& title, const std::string& name,
                                  const std::string&, std::string* path) {
    EXPECT_EQ(title, LoadStr(IDS_SPEC_SAVE_PICTURE));
    proposed = name;
    *path = folder + "/pendulum";
    return TRUE;
  });
  EXPECT_TRUE(chart->ExecuteCommand(ID_LAB_SAVEPICTURE));
  // The function holds references to locals of this test and must not stay set after it.
  CLabChart::SetPictureDialog({});
  EXPECT_EQ(proposed, ChartPictureFileName(m_page.GetDocumentTitle()));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/pendulum.bmp"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/pendulum"));
  EXPECT_TRUE(m_messages.m_texts.empty());
}

TEST_F(LabChartTest, ColumnBothXAndYStaysObservedUntilItHoldsNoRole) {
  CLabChart* chart = MakeChart(FALSE);
  chart->RemoveAllItems();
  CDataItem* both = m_sensors[0];
  // The count before the chart takes any role, so that other observers of the column do not
  // matter.
  const int observers = both->GetObserverCount();
  chart->SetXItem(both);
  chart->ShowYItem(both, TRUE);
  chart->ShowYItem(m_sensors[1], TRUE);
  // Two roles give one registration, not two. Giving up the Y role leaves it in place, and it ends
  // only when the X role goes too.
  EXPECT_EQ(both->GetObserverCount(), observers + 1);
  chart->ShowYItem(both, FALSE);  // still the X column
  EXPECT_EQ(both->GetObserverCount(), observers + 1);
  // Its removal still reaches the chart, which removes itself.
  m_group->RemoveItem(both, TRUE);
  std::erase(m_added, both);
  m_sensors.erase(m_sensors.begin());
  // Losing the X column makes the chart ask its page for removal. The stub has destroyed it by
  // now, so the pointer is only compared.
  EXPECT_EQ(m_page.m_removed, (std::vector<CLabWnd*>{chart}));
  EXPECT_EQ(m_page.m_nLayouts, 1);
}

TEST_F(LabChartTest, TitlesRecordAndDestructionProfile) {
  CLabChart* chart = MakeChart(FALSE);
  chart->RemoveAllItems();
  chart->SetXItem(m_time);
  chart->ShowYItem(m_sensors[0], TRUE);
  chart->ShowYItem(m_sensors[1], TRUE);
  CChartPlot& plot = chart->GetChart().GetPlot();
  // A title joins the columns with spaces, each as symbol and unit in brackets. The column v has
  // no unit and therefore no brackets.
  EXPECT_EQ(plot.AxisY().GetTitle(), "F(N) v");
  EXPECT_EQ(plot.AxisX().GetTitle(), "t(s) ");
  EXPECT_DOUBLE_EQ(chart->GetYMin(), -3);  // union of -2..2 and -3..3
  EXPECT_DOUBLE_EQ(chart->GetYMax(), 3);
  // Both settings differ from what a new chart has, so finding them in the copy proves they came
  // from the record.
  chart->SetXRange(1, 3);
  chart->SetAutoMode(CLabChart::AUTO_GROW);

  CArchive store;
  chart->Serialize(store);
  const std::vector<BYTE> bytes = store.GetBuffer();
  CLabChart* copy = new CLabChart(1);
  {
    CArchive load(bytes.data(), bytes.size());
    copy->Serialize(load);
    // Nothing left over means that reading takes exactly as many bytes as writing put there; a
    // field added on one side only fails here.
    EXPECT_EQ(load.Remaining(), 0u);
  }
  // The record is read before the window exists, so Create has to build the curves from the loaded
  // columns and keep the loaded view. The column pointers must be those of the live group, not new
  // columns.
  copy->SetOwnerPage(&m_page);
  m_page.m_windows.push_back(copy);
  ASSERT_TRUE(copy->Create(wxRect(0, 0, 400, 300), m_frame, 1001));
  EXPECT_EQ(copy->GetXItem(), m_time);
  EXPECT_EQ(copy->GetYItems(), (std::vector<CDataItem*>{m_sensors[0], m_sensors[1]}));
  EXPECT_DOUBLE_EQ(copy->GetXMin(), 1);  // the remembered view
  EXPECT_DOUBLE_EQ(copy->GetXMax(), 3);
  EXPECT_EQ(copy->GetAutoMode(), CLabChart::AUTO_GROW);

  // A value that no default could produce, so the 0 read later can only have been written by the
  // chart's removal. For the same reason the two proportions are read with default 0 and expected
  // to be 1.
  WriteProfileInt("Chart", "DefXTitle", 7);
  copy->Remove();
  wxtest::RunLoop(10);
  EXPECT_EQ(GetProfileInt("Chart", "DefYProportion", 0), 1);
  EXPECT_EQ(GetProfileInt("Chart", "DefXProportion", 0), 1);
  EXPECT_EQ(GetProfileInt("Chart", "DefXTitle", 7), 0);
}

TEST_F(LabChartTest, ReplayShowsStepsAndTheEndRestoresEveryRow) {
  for (int i = 0; i < 100; ++i) {
    const double t = i / kRate;
    m_time->AppendValue(t);
    for (CDataItem* s : m_sensors) s->AppendValue(t * 2);
  }
  CLabChart* chart = MakeChart();
  EXPECT_EQ(Data(chart).GetPointCount(1), 100);
  // Starting a replay empties the curves, and the steps fill them again.
  chart->OnReplayGroup(m_group);
  EXPECT_TRUE(chart->IsReplaying());
  EXPECT_EQ(Data(chart).GetPointCount(1), 0);
  for (long last : {10L, 25L, 60L}) {
    // The last argument is an end that is not included: rows 0 to 9 for 10, which makes ten
    // points.
    chart->OnReplayStep(m_group, 0, last);
    EXPECT_EQ(Data(chart).GetPointCount(1), last);
  }
  // A null group ends the replay and loads the columns again in full, although the last step
  // stopped at 60.
  chart->OnReplayGroup(nullptr);
  EXPECT_EQ(Data(chart).GetPointCount(1), 100);
  EXPECT_DOUBLE_EQ(Data(chart).GetYValue(4, 100), m_sensors[3]->GetValue(99));

  // A group that holds none of the chart's columns leaves it alone.
  CDataGroup other;
  chart->OnReplayGroup(&other);
  EXPECT_FALSE(chart->IsReplaying());
}

}  // namespace

namespace {

TEST_F(LabChartTest, ColumnEventsReloadValuesAndDeletingAllXLeavesOneMissingPoint) {
  CLabChart* chart = MakeChart();
  for (int i = 0; i < 20; ++i) {
    // No recording runs here: each SetValue reaches the chart as a column event. The last row, 19,
    // gives 9.5 in X and 19.0 in Y at point 20.
    m_time->SetValue(i, i * 0.5);
    m_sensors[0]->SetValue(i, i * 1.0);
  }
  EXPECT_EQ(Data(chart).GetPointCount(1), 20);
  EXPECT_DOUBLE_EQ(Data(chart).GetXValue(1, 20), 9.5);
  EXPECT_DOUBLE_EQ(Data(chart).GetYValue(1, 20), 19.0);
  m_sensors[0]->SetColor(RGB(1, 2, 3));
  EXPECT_EQ(Data(chart).Series(1)->Line().GetColor(), RGB(1, 2, 3));

  // From 0 to -1 stands for all rows. The control keeps one point even then, and its value is
  // marked missing so that nothing is drawn for it.
  m_time->GetDataType()->DeleteValues(m_time, 0, -1);
  EXPECT_EQ(Data(chart).GetCapacity(1), 1);
  EXPECT_GE(Data(chart).GetYValue(1, 1), MISSING_VALUE);
}

}  // namespace

namespace {

// The page's refresh tick to several charts: rows appended once, then every
// chart gets the handler's row count.
void RecordTickTo(const std::vector<CLabChart*>& charts, CDataItem* time,
                  const std::vector<CDataItem*>& sensors, int& rows) {
  // Unlike the fixture's own tick, the rows are added once and each chart is told afterwards. The
  // counter is a reference, so it goes on from call to call. The first sensor gets t * t + 1,
  // whose slope 2t the derivative test uses.
  theDataLock.Lock();
  for (int k = 0; k < kRowsPerTick; ++k, ++rows) {
    const double t = rows / kRate;
    time->AppendValue(t);
    for (std::size_t i = 0; i < sensors.size(); ++i) sensors[i]->AppendValue(t * t * (i + 1) + 1);
  }
  theDataLock.Unlock();
  for (CLabChart* chart : charts) chart->OnAppendData(rows, FALSE);
}

TEST_F(LabChartTest, ADerivativeColumnLastHoldsBackTheNewestRow) {
  CDataItem* slope = Add(DT_EXPR, "D", "");
  std::string message;
  ASSERT_TRUE(slope->GetDataType()->SetExpression(slope, "derivate(\"F\",\"t\")", &message)) << message;
  CLabChart* chart = MakeChart(FALSE);
  chart->RemoveAllItems();
  chart->SetXItem(m_time);
  chart->ShowYItem(m_sensors[0], TRUE);
  chart->ShowYItem(slope, TRUE);
  theApp.SetRunState(1);
  chart->OnStartSampling();
  ASSERT_TRUE(chart->IsFollowing());
  for (int tick = 1; tick <= 8; ++tick) {
    RecordTickTo({chart}, m_time, {m_sensors[0]}, m_rows);
    // The derivative has no value for the newest row yet: one row fewer.
    EXPECT_EQ(slope->GetCount(), m_rows - 1) << tick;
    EXPECT_EQ(Data(chart).GetPointCount(1), m_rows - 1) << tick;
  }
  // After 8 ticks there are 40 rows, so the newest slope is in row 38, shown as point 39. Its time
  // is 0.76 s and its slope 1.52.
  const int last = m_rows - 2;
  EXPECT_DOUBLE_EQ(Data(chart).GetYValue(2, last + 1), slope->GetValue(last));
  EXPECT_NEAR(Data(chart).GetYValue(2, last + 1), 2 * m_time->GetValue(last), 1e-6);

  // With the derivative not last, every row is shown.
  chart->ShowYItem(slope, FALSE);
  chart->ShowYItem(slope, TRUE);
  chart->ShowYItem(m_sensors[0], FALSE);
  chart->ShowYItem(m_sensors[0], TRUE);
  // Sampling is started again because the set of columns has changed since the last start.
  chart->OnStartSampling();
  RecordTickTo({chart}, m_time, {m_sensors[0]}, m_rows);
  EXPECT_EQ(Data(chart).GetPointCount(1), m_rows);
}

TEST_F(LabChartTest, OnlyTheStreamingModesFollowTheTicks) {
  // Manual recording (2), the photogate in its other sub-modes and the
  // special mode take their rows through column events; sub-mode 1 of the
  // photogate streams like the fixed frequency.
  const TCollectParam saved = theCollectManager.GetCollectParam();
  struct Case {
    int mode, subMode;
    bool follows;
  };
  const Case cases[] = {{0, 0, true}, {1, 0, true}, {2, 0, false}, {3, 0, false},
                        {3, 1, true}, {3, 2, false}, {3, 3, false}, {4, 0, false}};
  theApp.SetRunState(1);
  for (const Case& c : cases) {
    TCollectParam param = saved;
    param.nMode = c.mode;
    param.nGDMSubMode = c.subMode;
    // Set before the chart is made and started, as OnStartSampling decides from these settings
    // whether to follow.
    theCollectManager.SetCollectParam(&param);
    CLabChart* chart = MakeChart();
    // The rows go on growing over the eight cases and a new chart loads those present, so this is
    // 0 only in the first case. A chart that does not follow must stay at this number.
    const int before = Data(chart).GetPointCount(1);
    chart->OnStartSampling();
    EXPECT_EQ(chart->IsFollowing() != FALSE, c.follows) << c.mode << "/" << c.subMode;
    RecordTickTo({chart}, m_time, m_sensors, m_rows);
    if (c.follows)
      EXPECT_EQ(Data(chart).GetPointCount(1), m_rows) << c.mode << "/" << c.subMode;
    else
      EXPECT_EQ(Data(chart).GetPointCount(1), before) << c.mode << "/" << c.subMode;
    // A hosted chart follows in every mode.
    chart->SetHosted(TRUE);
    chart->OnStartSampling();
    EXPECT_TRUE(chart->IsFollowing()) << c.mode << "/" << c.subMode;
    // Removed so that the next case has a single chart and no other one reacts to its rows.
    chart->Remove();
    wxtest::RunLoop(5);
  }
  theCollectManager.SetCollectParam(&saved);
}

TEST_F(LabChartTest, TwoChartsOnAPageEachShowTheFirstRecordedRowFirst) {
  CLabChart* a = MakeChart(FALSE);
  CLabChart* b = MakeChart(FALSE);
  a->RemoveAllItems();
  b->RemoveAllItems();
  a->SetXItem(m_time);
  a->ShowYItem(m_sensors[0], TRUE);
  b->SetXItem(m_time);
  b->ShowYItem(m_sensors[1], TRUE);
  b->ShowYItem(m_sensors[2], TRUE);
  theApp.SetRunState(1);
  a->OnStartSampling();
  b->OnStartSampling();
  // A tick with a count of 0 must not use up the first append, or the chart would start its curves
  // without row 0.
  a->OnAppendData(0, FALSE);  // a tick before the first row
  b->OnAppendData(0, FALSE);
  for (int tick = 0; tick < 30; ++tick) RecordTickTo({a, b}, m_time, m_sensors, m_rows);
  for (CLabChart* chart : {a, b}) {
    EXPECT_EQ(Data(chart).GetPointCount(1), m_rows);
    // Point 1 must be row 0 in both charts: the tick that tells the first chart must not take the
    // first append from the second.
    EXPECT_DOUBLE_EQ(Data(chart).GetXValue(1, 1), m_time->GetValue(0));
    for (std::size_t i = 0; i < chart->GetYItems().size(); ++i) {
      const LONG curve = static_cast<LONG>(i) + 1;
      EXPECT_DOUBLE_EQ(Data(chart).GetYValue(curve, 1), chart->GetYItems()[i]->GetValue(0));
      EXPECT_DOUBLE_EQ(Data(chart).GetYValue(curve, m_rows), chart->GetYItems()[i]->GetValue(m_rows - 1));
    }
  }
}

TEST_F(LabChartTest, ReplayWithTheXColumnInAnotherGroupStepsOnlyThatGroupsColumns) {
  for (int i = 0; i < 50; ++i) {
    m_time->AppendValue(i / kRate);
    m_sensors[0]->AppendValue(-1.0);
  }
  auto history = std::make_unique<CDataGroup>();
  CDataItem* old = new CDataItem(history.get(), DT_SENSOR);
  history->AddItem(std::unique_ptr<CDataItem>(old));
  old->SetSymbol("h", TRUE);
  // Twice as long as the time column on purpose: the chart has room for only the 50 rows of its X
  // column.
  for (int i = 0; i < 100; ++i) old->AppendValue(i * 0.25);

  CLabChart* chart = MakeChart(FALSE);
  chart->RemoveAllItems();
  chart->SetXItem(m_time);
  chart->ShowYItem(m_sensors[0], TRUE);
  chart->ShowYItem(old, TRUE);
  CChartData& data = Data(chart);
  ASSERT_EQ(data.GetCapacity(1), 50);
  // Marks in the control show which values a step writes.
  constexpr double kMark = 12345.0;
  for (LONG p = 1; p <= 50; ++p) {
    data.SetYValue(1, p, kMark);
    data.SetYValue(2, p, kMark);
  }
  chart->OnReplayGroup(history.get());
  EXPECT_TRUE(chart->IsReplaying());
  EXPECT_EQ(data.GetPointCount(1), 50);  // the X column is not replayed: its points stay
  // Rows 0 to 19 go to points 1 to 20 of curve 2; point 21 still has its mark, which shows where
  // the step stopped.
  chart->OnReplayStep(history.get(), 0, 20);
  EXPECT_DOUBLE_EQ(data.GetYValue(2, 20), old->GetValue(19));
  EXPECT_DOUBLE_EQ(data.GetYValue(2, 21), kMark);
  EXPECT_DOUBLE_EQ(data.GetYValue(1, 1), kMark);  // the live group's column is not stepped
  chart->OnReplayStep(history.get(), 20, 90);     // up to the capacity only
  // The step asked for rows 20 to 89, but writing ends at point 50, and neither the capacity nor
  // the X values change.
  EXPECT_DOUBLE_EQ(data.GetYValue(2, 50), old->GetValue(49));
  EXPECT_EQ(data.GetCapacity(1), 50);
  EXPECT_EQ(data.GetPointCount(1), 50);
  EXPECT_DOUBLE_EQ(data.GetYValue(1, 50), kMark);
  EXPECT_DOUBLE_EQ(data.GetXValue(1, 50), m_time->GetValue(49));
  chart->RemoveAllItems();  // before the history group goes
}

TEST_F(LabChartTest, APageRecordCreatesItsWindowsByClassName) {
  // Has to come before the lookups by name below, which find the window classes only once they are
  // registered.
  RegisterWindowClasses();
  ASSERT_NE(FindRuntimeClass("CLabChart"), nullptr);
  ASSERT_NE(FindRuntimeClass("CLabWnd"), nullptr);
  EXPECT_TRUE(RUNTIME_CLASS(CLabChart)->IsDerivedFrom(RUNTIME_CLASS(CLabWnd)));
  // The table and the meter are made by class name as well (their own
  // records are read back in their own tests); each gives its kind.
  for (const auto& [name, kind] : {std::pair<const char*, int>{"CLabGrid", 1}, {"CLabMeter", 0}}) {
    const CRuntimeClass* rc = FindRuntimeClass(name);
    ASSERT_NE(rc, nullptr) << name;
    EXPECT_TRUE(rc->IsDerivedFrom(RUNTIME_CLASS(CLabWnd))) << name;
    // Objects made by class name are owned by the caller. They are never given a window, so plain
    // deletion is enough.
    std::unique_ptr<CObject> made(rc->CreateObject());
    auto* wnd = dynamic_cast<CLabWnd*>(made.get());
    ASSERT_NE(wnd, nullptr) << name;
    EXPECT_EQ(wnd->GetKind(), kind) << name;
  }

  CLabChart* chart = MakeChart(FALSE);
  chart->RemoveAllItems();
  chart->SetXItem(m_time);
  chart->ShowYItem(m_sensors[2], TRUE);
  chart->ShowYItem(m_sensors[0], TRUE);
  chart->SetAutoMode(CLabChart::AUTO_NONE);
  // A bare base window beside the chart: reading must give back each object in its own class, told
  // apart by the kinds 2 and 4.
  CLabWnd plain(1);
  CArchive store;
  store.WriteObject(chart);
  store.WriteObject(&plain);
  // A null pointer is a valid entry and takes its place in the order; it reads back as null
  // without an error.
  store.WriteObject(nullptr);
  const std::vector<BYTE> bytes = store.GetBuffer();

  CArchive load(bytes.data(), bytes.size());
  std::unique_ptr<CLabWnd> first(ReadObjectAs<CLabWnd>(load));
  std::unique_ptr<CLabWnd> second(ReadObjectAs<CLabWnd>(load));
  EXPECT_EQ(ReadObjectAs<CLabWnd>(load), nullptr);
  EXPECT_EQ(load.Remaining(), 0u);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetKind(), 2);
  EXPECT_EQ(second->GetKind(), 4);
  EXPECT_EQ(second->GetAttr(), 1);
  auto* copy = dynamic_cast<CLabChart*>(first.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetXItem(), m_time);
  EXPECT_EQ(copy->GetYItems(), (std::vector<CDataItem*>{m_sensors[2], m_sensors[0]}));
  EXPECT_EQ(copy->GetAutoMode(), CLabChart::AUTO_NONE);
  // A chart never created still lets its columns go when deleted.
  const int observers = m_time->GetObserverCount();
  first.reset();
  EXPECT_EQ(m_time->GetObserverCount(), observers - 1);

  // A class the page does not know fails the load with the archive error.
  std::vector<BYTE> renamed = bytes;
  const std::string name = "CLabChart";
  // Finds the first place where the class name stands in the record. One letter is changed and the
  // length stays, so all other bytes keep their places and only the lookup of the class can fail.
  auto at = std::search(renamed.begin(), renamed.end(), name.begin(), name.end());
  ASSERT_NE(at, renamed.end());
  *(at + 4) = 'X';  // "CLabXhart"
  CArchive bad(renamed.data(), renamed.size());
  EXPECT_THROW(ReadObjectAs<CLabWnd>(bad), CArchiveException);
}

}  // namespace
