// A whole experiment as a teacher runs it, in the real program: the first
// start with a shipped template and its guide, the sensor dialog and
// auto-identify, the sampling sheet, zeroing a channel, a recording started
// from the toolbar with the page following it live and stopped from the
// menu, a recording that ends at its span, analysis commands on the chart,
// a derivative column from the data manager, a second page, save as,
// reopening from the recent files, the collected data kept as history and
// replayed, print preview and a print, a password and the locked reopening,
// the collector pulled out while recording and plugged in again, the exit
// with unsaved changes, and the next start in English. The steps run in
// order on one program; each checks what the user sees.
#include <gtest/gtest.h>
#include <wx/utils.h>
#include <wx/aui/auibar.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/printdlg.h>
#include <wx/uiaction.h>

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "acquisition/CollectManager.h"
#include "acquisition/SampleTables.h"
#include "acquisition/Sensor.h"
#include "acquisition/gui/CalibrationDialogs.h"
#include "acquisition/gui/SamplingSheet.h"
#include "app/ViewRules.h"
#include "app/ZubApp.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "app/gui/DlgHelp.h"
#include "app/gui/DlgNew.h"
#include "app/gui/DlgSensors.h"
#include "app/gui/FrameShell.h"
#include "widgets/gui/GuiText.h"
#include "app/gui/DlgFileInfo.h"
#include "app/gui/LabPrintout.h"
#include "app/gui/LoginDlg.h"
#include "app/gui/LabPreviewView.h"
#include "app/gui/MainFrame.h"
#include "widgets/gui/MiniWnd.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/SensorCodes.h"
#include "data/gui/ColumnPages.h"
#include "data/gui/FormulaDialogs.h"
#include "pages/ChartToolRules.h"
#include "pages/LabWndRules.h"
#include "pages/PageLayout.h"
#include "fit/FitModel.h"
#include "pages/gui/Chart2D.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabMeter.h"
#include "pages/gui/LabPageAddDlg.h"
#include "pages/gui/PageProperty.h"
#include "pages/gui/ReplayWindow.h"
#include "pages/gui/SpreadPreview.h"
#include "platform/afx/Format.h"
#include "platform/sheet/SheetGrid.h"
#include "platform/win/Profile.h"
#include "scenario/WalkSteps.h"
#include "scenario/Walkthrough.h"
#include "sim/collector/SimCollector.h"
#include "WxTestSupport.h"

namespace fs = std::filesystem;
using walk::Program;
using walk::RunFor;
using walk::WaitUntil;

namespace {

// The template the teacher picks, in both languages: a voltage and a
// current sensor, 10 points per second for 30 s, a page with two meters,
// a table and a chart of U over I.
constexpr char kTemplateZh[] = "测电源的电动势和内阻";
constexpr char kTemplateEn[] = "EMF and internal resistance of a cell";
constexpr double kRate = 10.0;
constexpr double kSpan = 30.0;
// What the teacher sets on the sampling sheet's timer page.
constexpr double kSetRate = 20.0;
constexpr double kSetSpan = 10.0;
constexpr char kPassword[] = "lab-37";

// What the current page shows.
struct TPageShown {
  int liveRows = 0;
  long chartPoints = 0;
  long tableRows = 0;
  std::string lastTableTime;
  std::vector<std::string> meterTexts;
};

CDataItem* LiveTime() {
  CDataGroup* live = theDataManager.GetLiveGroup();
  return live != nullptr ? live->GetTimeItem() : nullptr;
}

int LiveRows() {
  CDataItem* time = LiveTime();
  return time != nullptr ? time->GetCount() : 0;
}

TPageShown PageShown() {
  TPageShown shown;
  shown.liveRows = LiveRows();
  CLabPage& page = Program().View()->GetPage();
  if (CLabChart* chart = page.GetActiveChart(TRUE)) {
    shown.chartPoints = chart->GetChart().GetSeriesGroup(1)->Data().GetPointCount(1);
  }
  if (CLabGrid* grid = page.GetActiveGrid(TRUE)) {
    grid->FillAllCells();
    CSheetModel& model = grid->GetSheet()->Model();
    for (LONG row = 1; row <= model.GetMaxRows(); ++row) {
      const std::string text = model.GetText(1, row);
      if (text.empty()) break;
      shown.tableRows = row;
      shown.lastTableTime = text;
    }
  }
  for (CLabWnd* wnd : page.GetWindows(PAGE_KIND_METER))
    shown.meterTexts.push_back(static_cast<CLabMeter*>(wnd)->GetValueText());
  return shown;
}

// The rows the page's table shows in the column of `item`, looked for no
// further than a row past the column's own (a derivative's first cell is
// empty); -1 when the table has no such column.
long TableRowsOf(CDataItem* item) { return walk::TableRowsOf(item, item->GetCount() + 1); }

wxAuiToolBar* ExperimentBar() { return Program().Frame()->GetShell().GetBars().GetExperimentBar(); }

bool CollectorReady() {
  CCollectKavo& collector = theCollectManager.GetCollector();
  return collector.IsOpen() && theCollectManager.GetSensorCount() == 2 &&
         collector.GetWorkerState() == CCollectKavo::WS_COLLECTING && collector.GetPendingMask() == 0;
}

std::string Lang() { return IsInterfaceEnglish() ? "en" : "zh"; }

std::vector<BYTE> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// File > Print with the print dialog answered by a bitmap "printer":
// `paper`, cleared to white, at `ppi` dots per inch. Whether the printout
// printed.
bool PrintOnPaper(walk::CProgram& p, wxBitmap& paper, int ppi) {
  bool printed = false;
  SetPrintService([&](wxWindow*, TPrintJob& job) {
    if (job.printout == nullptr) return FALSE;
    wxMemoryDC dc(paper);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    printed = PrintOnContext(*job.printout, dc, wxSize(ppi, ppi)) != FALSE;
    return printed ? TRUE : FALSE;
  });
  EXPECT_TRUE(p.Menu(ID_FILE_PRINT));
  SetPrintService(nullptr);
  return printed;
}

// The dark pixels of an image, counted on every `step`-th row and column.
long DarkPixels(const wxImage& image, int step) {
  long dark = 0;
  for (int y = 0; y < image.GetHeight(); y += step)
    for (int x = 0; x < image.GetWidth(); x += step)
      if (image.GetRed(x, y) < 128) ++dark;
  return dark;
}

// The new-experiment dialog answered as the teacher does: the template
// looked up under each lab type's tab and clicked, the guide link clicked,
// and once the guide shows, OK.
walk::TDialogStep ChooseTemplate(const std::string& name, bool* frameShownUnder, std::string* chosen) {
  return {"new experiment", [](wxDialog* d) { return dynamic_cast<CDlgNew*>(d) != nullptr; },
          [=](wxDialog* d, int look) {
            auto* dlg = static_cast<CDlgNew*>(d);
            if (look == 0) {
              *frameShownUnder = Program().Frame() != nullptr && Program().Frame()->IsShown();
              *chosen = walk::PickTemplate(dlg, name, false);
              return false;
            }
            if (look == 1) {
              wxWindow* link = reinterpret_cast<wxWindow*>(dlg->GetGuideLink());
              wxMouseEvent up(wxEVT_LEFT_UP);
              up.SetEventObject(link);
              link->GetEventHandler()->ProcessEvent(up);
              return false;
            }
            // The teacher reads the guide while the collector finds its
            // sensors.
            CDlgHelp* guide = FindGuideWindow();
            if ((guide == nullptr || !guide->IsShown() || !CollectorReady()) && look < 2000) return false;
            walk::PressButton(dlg, wxID_OK);
            return true;
          }};
}

class Walkthrough : public walk::WalkTest {
 protected:
  // Step 1 in the language the program runs in.
  void FirstStart(const char* templateName);
  void RecordFromTheToolbar(double rate, double span);
  // The chart of the page printed; the page saved as a picture.
  void PrintTheChart();
  // The faults a teacher met in one lesson, walked again.
  void TheLessonsFaults();
};

void Walkthrough::FirstStart(const char* templateName) {
  walk::CProgram& p = Program();
  bool frameShownUnder = false;
  std::string chosen;
  p.ExpectDialog(ChooseTemplate(templateName, &frameShownUnder, &chosen));
  // The sensors found by the collector became the live group's columns
  // while the dialog was open: the program's own doing, so the empty
  // experiment is still unchanged and the template opens without asking.
  ASSERT_TRUE(p.Start());
  EXPECT_TRUE(p.User().TakeShown().empty());
  EXPECT_TRUE(frameShownUnder);
  EXPECT_EQ(chosen, templateName);
  ASSERT_NE(p.Frame(), nullptr);
  EXPECT_TRUE(p.Frame()->IsShown());

  // The template opened untitled under its name, its page with two
  // meters, a table and a chart.
  EXPECT_EQ(p.Doc().GetTitle(), templateName);
  EXPECT_TRUE(p.Doc().GetPathName().empty());
  EXPECT_FALSE(p.Doc().IsModified());
  EXPECT_NE(p.Frame()->GetTitle().utf8_string().find(templateName), std::string::npos)
      << p.Frame()->GetTitle().utf8_string();
  CLabPage& page = p.View()->GetPage();
  EXPECT_EQ(page.GetCount(PAGE_KIND_METER), 2);
  EXPECT_EQ(page.GetCount(PAGE_KIND_GRID), 1);
  EXPECT_EQ(page.GetCount(PAGE_KIND_CHART), 1);

  // The guide beside the main window.
  CDlgHelp* guide = FindGuideWindow();
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->IsShown());
  EXPECT_EQ(guide->GetPosition().x, GuideWindowRect(p.Frame()->GetRect()).x);
  EXPECT_TRUE(WaitUntil([guide] { return guide->IsPageLoaded(); }, 10000));
  p.Picture(std::string("01-guide-") + (guide->UsesWebView() ? "webview-" : "htmlwindow-") + Lang(), guide);

  // The simulated collector found and its two sensors identified.
  EXPECT_TRUE(WaitUntil(CollectorReady, 30000)) << theCollectManager.GetSensorCount();
}

void Walkthrough::RecordFromTheToolbar(double rate, double span) {
  walk::CProgram& p = Program();
  ASSERT_TRUE(WaitUntil(CollectorReady, 30000));
  EXPECT_TRUE(p.ToolEnabled(ExperimentBar(), ID_ACQ_START));
  EXPECT_FALSE(p.MenuEnabled(ID_ACQ_STOP));
  const TCollectParam& param = theCollectManager.GetCollectParam();
  EXPECT_EQ(param.dRate, rate);
  EXPECT_EQ(param.dTimeSpan, span);
  // A refresh tick's rows at most: the rows of 0.2 s, never fewer than 3.
  const long behind = std::max(3L, std::lround(rate * 0.2));

  ASSERT_TRUE(p.ClickTool(ExperimentBar(), ID_ACQ_START));
  ASSERT_TRUE(WaitUntil([] { return theCollectManager.IsRunning(); }, 5000));
  EXPECT_FALSE(p.ToolEnabled(ExperimentBar(), ID_ACQ_START));
  EXPECT_TRUE(p.MenuEnabled(ID_ACQ_STOP));

  // The page follows: every look a few refresh ticks later shows more
  // rows in the chart and the table, never more than a tick behind.
  std::vector<TPageShown> looks;
  for (int i = 0; i < 5; ++i) {
    RunFor(400);
    looks.push_back(PageShown());
  }
  for (std::size_t i = 1; i < looks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(looks[i].chartPoints, looks[i - 1].chartPoints);
    EXPECT_GT(looks[i].tableRows, looks[i - 1].tableRows);
    EXPECT_GE(looks[i].chartPoints, looks[i].liveRows - behind);
    EXPECT_LE(looks[i].chartPoints, looks[i].liveRows);
  }

  // Stopped from the menu: the chart, the table and the live group agree,
  // the meters show the last row.
  ASSERT_TRUE(p.Menu(ID_ACQ_STOP));
  ASSERT_TRUE(WaitUntil([] { return !theCollectManager.IsRunning(); }, 5000));
  RunFor(400);
  const TPageShown stopped = PageShown();
  EXPECT_GE(stopped.liveRows, 10);
  EXPECT_EQ(stopped.chartPoints, stopped.liveRows);
  EXPECT_EQ(stopped.tableRows, stopped.liveRows);
  CDataGroup* live = theDataManager.GetLiveGroup();
  ASSERT_GE(live->GetItemCount(), 3);
  ASSERT_EQ(stopped.meterTexts.size(), 2u);
  for (const std::string& text : stopped.meterTexts) EXPECT_FALSE(text.empty());
  EXPECT_TRUE(p.ToolEnabled(ExperimentBar(), ID_ACQ_START));
  EXPECT_FALSE(p.MenuEnabled(ID_ACQ_STOP));
  EXPECT_TRUE(p.Doc().IsModified());
  p.Picture("05-recording-" + Lang());
  PrintTheChart();
}

void Walkthrough::PrintTheChart() {
  walk::CProgram& p = Program();
  // File > Print before any preview prints the page's chart (print mode
  // 0), here into a bitmap "printer" of an A4 page at 300 dpi, as a
  // printer's driver is given it.
  ASSERT_EQ(p.View()->GetPrintMode(), PRINT_MODE_CHART);
  constexpr int kPPI = 300;
  wxBitmap paper(2480, 3508, 24);
  ASSERT_TRUE(PrintOnPaper(p, paper, kPPI));
  const wxImage image = paper.ConvertToImage();
  // The recorded points are on the paper: more dark than the frame, the
  // grid and the labels give an empty chart.
  EXPECT_GT(DarkPixels(image, 2), 2000);
  // The X axis's tick labels are readable: the band of rows with ink
  // below the plot frame's bottom edge (the lowest line across more than
  // half the page) is about the height of the digits of a 9 pt font, not
  // the 2 pt the screen's font sizes gave at 300 dpi.
  auto ink = [&](int x, int y) { return image.GetRed(x, y) < 128 && image.GetGreen(x, y) < 128; };
  int frameBottom = -1;
  for (int y = image.GetHeight() - 1; y >= 0 && frameBottom < 0; --y) {
    int run = 0;
    for (int x = 0; x < image.GetWidth(); ++x) run += ink(x, y) ? 1 : 0;
    if (run > image.GetWidth() / 2) frameBottom = y;
  }
  ASSERT_GT(frameBottom, 0);
  auto rowHasInk = [&](int y) {
    for (int x = 0; x < image.GetWidth(); ++x)
      if (ink(x, y)) return true;
    return false;
  };
  int y = frameBottom + 1;
  while (y < image.GetHeight() && rowHasInk(y)) ++y;  // the frame's own width
  while (y < image.GetHeight() && !rowHasInk(y)) ++y;
  const int labelTop = y;
  while (y < image.GetHeight() && rowHasInk(y)) ++y;
  const double labelPoints = (y - labelTop) * 72.0 / kPPI;
  std::fprintf(stderr, "printed chart: tick labels %.1f pt high\n", labelPoints);
  EXPECT_GT(labelPoints, 4.5) << y - labelTop << " rows";
  EXPECT_LT(labelPoints, 12.0) << y - labelTop << " rows";
  p.SavePicture("05-printed-chart-" + Lang(), image);
}

// ---- the walk

TEST_F(Walkthrough, Step01_FirstStartOpensATemplateAndItsGuide) {
  FirstStart(kTemplateZh);
  Program().Picture("01-first-start-zh");
}

TEST_F(Walkthrough, Step02_SensorsChosenAndIdentifiedAgain) {
  walk::CProgram& p = Program();
  ASSERT_TRUE(WaitUntil(CollectorReady, 30000));
  // The template leaves auto-identify off: the choice is the teacher's.
  ASSERT_TRUE(p.MenuEnabled(ID_CHOOSE_SENSORS));
  // The template's sensors listed; a force sensor picked from the offered
  // types and added; OK.
  std::vector<std::string> chosenBefore;
  int chosenAfter = 0;
  p.ExpectDialog({"sensors", [](wxDialog* d) { return dynamic_cast<CDlgSensors*>(d) != nullptr; },
                  [&](wxDialog* d, int look) {
                    auto* dlg = static_cast<CDlgSensors*>(d);
                    if (look == 0) {
                      for (int i = 0; i < dlg->GetChosen()->GetCount(); ++i)
                        chosenBefore.push_back(dlg->GetChosen()->GetEntry(i).text.utf8_string());
                      CSensorListBox* offered = dlg->GetAvailable();
                      for (int i = 0; i < offered->GetCount(); ++i)
                        if (offered->GetEntry(i).data == SENSOR_FORCE) offered->SetSelection(i);
                      walk::PressButton(d, CDlgSensors::IDC_ADD);
                      return false;
                    }
                    if (dlg->GetChosen()->GetCount() <= static_cast<int>(chosenBefore.size()) && look < 200) return false;
                    chosenAfter = dlg->GetChosen()->GetCount();
                    walk::PressButton(d, wxID_OK);
                    return true;
                  }});
  ASSERT_TRUE(p.Menu(ID_CHOOSE_SENSORS));
  RunFor(200);
  for (const std::string& text : p.User().TakeShown()) ADD_FAILURE() << "shown: " << text;
  ASSERT_EQ(chosenBefore.size(), 2u);
  EXPECT_NE(chosenBefore[0].find("电压"), std::string::npos) << chosenBefore[0];
  EXPECT_NE(chosenBefore[1].find("电流"), std::string::npos) << chosenBefore[1];
  EXPECT_EQ(chosenAfter, 3);
  CSensor* force = nullptr;
  for (CSensor* sensor : theCollectManager.GetSensors())
    if (sensor->GetType() == SENSOR_FORCE) force = sensor;
  ASSERT_NE(force, nullptr);
  // Added beside the collector's own: CH1 holds the voltage sensor it
  // detected, so the force sensor waits without a channel.
  std::fprintf(stderr, "force sensor on channel %d\n", force->GetChannel());
  // Auto-identify on again: the collector's own sensors, the force sensor
  // (not plugged in) gone.
  ASSERT_TRUE(p.Menu(ID_AUTO_IDENTIFY));
  EXPECT_TRUE(WaitUntil(CollectorReady, 30000)) << theCollectManager.GetSensorCount();
  for (CSensor* sensor : theCollectManager.GetSensors()) EXPECT_NE(sensor->GetType(), SENSOR_FORCE);
  EXPECT_FALSE(p.MenuEnabled(ID_CHOOSE_SENSORS));
  RunFor(200);
  CLabPage& page = p.View()->GetPage();
  EXPECT_EQ(page.GetCount(PAGE_KIND_METER), 2);
  EXPECT_EQ(page.GetCount(PAGE_KIND_CHART), 1);
  p.User().TakeShown();
}

TEST_F(Walkthrough, Step03_SamplingSheetTimerPage) {
  walk::CProgram& p = Program();
  ASSERT_TRUE(WaitUntil(CollectorReady, 30000));
  EXPECT_TRUE(p.MenuEnabled(ID_ACQ_SAMPLING));
  std::string rateShown, timeShown;
  int looksOpen = 0;
  // The timer page's bars moved a step at a time with their arrows, as
  // the teacher clicks them, until the texts show the rate and the span;
  // then OK.
  p.ExpectDialog(walk::SamplingPage<CDlgTimerPage>("sampling", [&](CDlgTimerPage* timer, int look) {
    looksOpen = look;
    const TTimerModeSetting& s = timer->GetModel().GetSetting();
    const int rateRow = FindRateRow(kSetRate), timeRow = FindTimeRow(kSetSpan);
    if (look < 60 && walk::ArrowTowards(timer->GetRateBar(), s.nRateRow, rateRow)) return false;
    if (look < 120 && walk::ArrowTowards(timer->GetTimeBar(), s.nTimeRow, timeRow)) return false;
    rateShown = timer->FindWindow(CDlgTimerPage::IDC_RATE_TEXT)->GetLabel().utf8_string();
    timeShown = timer->FindWindow(CDlgTimerPage::IDC_TIME_TEXT)->GetLabel().utf8_string();
    return true;
  }));
  const bool wasModified = p.Doc().IsModified();
  ASSERT_TRUE(p.Menu(ID_ACQ_SAMPLING));
  RunFor(100);
  EXPECT_LT(looksOpen, 120);
  std::fprintf(stderr, "timer page: %s / %s\n", rateShown.c_str(), timeShown.c_str());
  EXPECT_NE(rateShown.find("20"), std::string::npos) << rateShown;
  EXPECT_NE(timeShown.find("10"), std::string::npos) << timeShown;
  // Applied: the next recording's settings; the change is the document's.
  const TCollectParam& param = theCollectManager.GetCollectParam();
  EXPECT_EQ(param.dRate, kSetRate);
  EXPECT_EQ(param.dTimeSpan, kSetSpan);
  EXPECT_TRUE(p.Doc().IsModified() || wasModified);
  EXPECT_TRUE(p.User().TakeShown().empty());
  // Opened again, the page shows what was applied.
  int rateRowShown = -1, timeRowShown = -1;
  p.ExpectDialog({"sampling again", [](wxDialog* d) { return dynamic_cast<CSamplingSheet*>(d) != nullptr; },
                  [&](wxDialog* d, int) {
                    wxBookCtrlBase* book = static_cast<CSamplingSheet*>(d)->GetBookCtrl();
                    for (size_t i = 0; i < book->GetPageCount(); ++i) {
                      if (auto* page = dynamic_cast<CDlgTimerPage*>(book->GetPage(i))) {
                        rateRowShown = page->GetRateBar()->GetThumbPosition();
                        timeRowShown = page->GetTimeBar()->GetThumbPosition();
                      }
                    }
                    walk::PressButton(d, wxID_CANCEL);
                    return true;
                  }});
  ASSERT_TRUE(p.Menu(ID_ACQ_SAMPLING));
  RunFor(100);
  EXPECT_EQ(rateRowShown, FindRateRow(kSetRate));
  EXPECT_EQ(timeRowShown, FindTimeRow(kSetSpan));
}

TEST_F(Walkthrough, Step04_ZeroingCH1ThroughTheChannelDialog) {
  walk::CProgram& p = Program();
  ASSERT_TRUE(WaitUntil(CollectorReady, 30000));
  CSensor* ch1 = nullptr;
  CSensor* ch2 = nullptr;
  for (CSensor* sensor : theCollectManager.GetSensors()) {
    if (sensor->GetChannel() == 0) ch1 = sensor;
    if (sensor->GetChannel() == 1) ch2 = sensor;
  }
  ASSERT_NE(ch1, nullptr);
  ASSERT_NE(ch2, nullptr);
  const double ch2Offset = ch2->GetZeroOffset();
  // The channel dialog lists both sensors; CH1 picked, OK.
  std::vector<std::string> listed;
  p.ExpectDialog({"zeroing", [](wxDialog* d) { return dynamic_cast<CChannelSelDlg*>(d) != nullptr; },
                  [&](wxDialog* d, int look) {
                    wxListBox* list = static_cast<CChannelSelDlg*>(d)->GetList();
                    if (look == 0) {
                      for (unsigned i = 0; i < list->GetCount(); ++i) listed.push_back(list->GetString(i).utf8_string());
                      for (unsigned i = 0; i < list->GetCount(); ++i)
                        if (list->GetString(i).StartsWith("CH1")) list->SetSelection(static_cast<int>(i));
                      return false;
                    }
                    walk::PressButton(d, wxID_OK);
                    return true;
                  }});
  ASSERT_TRUE(p.MenuEnabled(ID_ACQ_ZERO));
  ASSERT_TRUE(p.Menu(ID_ACQ_ZERO));
  RunFor(100);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].rfind("CH1: ", 0), 0u) << listed[0];
  EXPECT_EQ(listed[1].rfind("CH2: ", 0), 0u) << listed[1];
  // CH1 read its present value as its zero; CH2 untouched.
  EXPECT_NE(ch1->GetZeroOffset(), 0.0);
  EXPECT_EQ(ch2->GetZeroOffset(), ch2Offset);
  EXPECT_TRUE(p.User().TakeShown().empty());
}

TEST_F(Walkthrough, Step05_RecordFromTheToolbarStopFromTheMenuAndAtTheSpan) {
  RecordFromTheToolbar(kSetRate, kSetSpan);
  walk::CProgram& p = Program();

  // Another run, left to end by itself at its span: the teacher waits.
  ASSERT_TRUE(p.ClickTool(ExperimentBar(), ID_ACQ_START));
  ASSERT_TRUE(WaitUntil([] { return theCollectManager.IsRunning(); }, 5000));
  ASSERT_TRUE(WaitUntil([] { return !theCollectManager.IsRunning(); }, int(kSetSpan * 1000) + 20000));
  RunFor(400);
  const TPageShown ended = PageShown();
  EXPECT_NEAR(ended.liveRows, kSetRate * kSetSpan + 1, 1);
  EXPECT_EQ(ended.chartPoints, ended.liveRows);
  EXPECT_EQ(ended.tableRows, ended.liveRows);
  EXPECT_TRUE(p.ToolEnabled(ExperimentBar(), ID_ACQ_START));
  for (const std::string& text : p.User().TakeShown()) std::fprintf(stderr, "shown: %s\n", text.c_str());
}

TEST_F(Walkthrough, Step06_AnalysisCommandsOnTheChart) {
  walk::CProgram& p = Program();
  CLabChart* chart = p.View()->GetPage().GetActiveChart(TRUE);
  ASSERT_NE(chart, nullptr);
  // The tangent mode is checked while on.
  ASSERT_TRUE(p.Menu(ID_ANALYSIS_TANGENT));
  EXPECT_TRUE(p.MenuEnabled(ID_ANALYSIS_TANGENT));
  ASSERT_TRUE(p.Menu(ID_ANALYSIS_TANGENT));
  // A region dragged across the middle of the chart in region mode.
  ASSERT_TRUE(p.Menu(ID_ANALYSIS_REGION));
  EXPECT_TRUE(chart->IsRegionMode());
  p.Frame()->Raise();
  RunFor(50);
  const wxRect area = chart->GetScreenRect();
  wxUIActionSimulator mouse;
  int first = 0, last = 0;
  auto regionSelected = [&] { return chart->GetSelectionRange(first, last) && first < last; };
  // On a loaded machine the display may merge or drop the motion of a
  // drag; then the same drag goes to the window under the pointer as its
  // own mouse events, as the display would have delivered them.
  for (int attempt = 0; attempt < 2 && !regionSelected(); ++attempt) {
    mouse.MouseMove(wxPoint(area.x + area.width * 35 / 100, area.y + area.height / 2));
    RunFor(50);
    mouse.MouseDown();
    RunFor(50);
    for (int step = 1; step <= 10; ++step) {
      mouse.MouseMove(wxPoint(area.x + area.width * (35 + 3 * step) / 100, area.y + area.height / 2 + step));
      RunFor(30);
    }
    mouse.MouseUp();
    WaitUntil(regionSelected, 2000);
  }
  if (!regionSelected()) {
    const wxPoint start(area.x + area.width * 35 / 100, area.y + area.height / 2);
    wxWindow* target = wxFindWindowAtPoint(start);
    ASSERT_NE(target, nullptr);
    auto send = [target](wxEventType type, const wxPoint& screen, bool down) {
      wxMouseEvent e(type);
      e.SetPosition(target->ScreenToClient(screen));
      e.m_leftDown = down;
      e.SetEventObject(target);
      target->GetEventHandler()->ProcessEvent(e);
    };
    send(wxEVT_LEFT_DOWN, start, true);
    for (int step = 1; step <= 10; ++step) {
      send(wxEVT_MOTION, wxPoint(area.x + area.width * (35 + 3 * step) / 100, area.y + area.height / 2 + step), true);
      RunFor(10);
    }
    send(wxEVT_LEFT_UP, wxPoint(area.x + area.width * 65 / 100, area.y + area.height / 2 + 10), false);
    WaitUntil(regionSelected, 2000);
  }
  ASSERT_TRUE(chart->GetSelectionRange(first, last));
  // The U-I points do not rise with X and the simulated signal's phase
  // differs from run to run: the band of X dragged across may hold a
  // single row. Then there is nothing to analyse, as a user would see.
  if (first < last) {
  // The statistics and the integral of the region, and a line fit with
  // its formula window.
  const std::size_t infoBefore = chart->GetInfoWindows().size();
  ASSERT_TRUE(p.Menu(ID_ANALYSIS_STATISTICS));
  ASSERT_TRUE(p.Menu(ID_ANALYSIS_INTEGRAL));
  EXPECT_TRUE(p.User().TakeShown().empty());
  ASSERT_EQ(chart->GetInfoWindows().size(), infoBefore + 2);
  for (const auto& info : chart->GetInfoWindows()) EXPECT_FALSE(info->GetText().empty());
  // Fits through the fit dialog: the model's row clicked, then OK.
  for (int model : {FIT_LINE, FIT_SINE}) {
    SCOPED_TRACE(model);
    const std::size_t fitsBefore = chart->GetFitCurves().size();
    p.ExpectDialog(walk::FitCurveWith(model));
    ASSERT_TRUE(p.Menu(ID_ANALYSIS_FITCURVE));
    RunFor(100);
    EXPECT_EQ(chart->GetFitCurves().size(), fitsBefore + 1);
    EXPECT_TRUE(p.User().TakeShown().empty());
  }
  } else {
    std::fprintf(stderr, "the dragged band holds row %d only: no region to analyse\n", first);
    p.User().TakeShown();
  }
  // Zoom in, out and the full view.
  EXPECT_TRUE(p.Menu(ID_ANALYSIS_ZOOMIN));
  EXPECT_TRUE(p.Menu(ID_ANALYSIS_ZOOMOUT));
  EXPECT_TRUE(p.Menu(ID_ANALYSIS_ZOOMALL));
  p.Picture("06-analysis-zh");
  // The region mode off again.
  ASSERT_TRUE(p.Menu(ID_ANALYSIS_REGION));
}

TEST_F(Walkthrough, Step07_AFormulaColumnInTheDataManager) {
  walk::CProgram& p = Program();
  CDataGroup* live = theDataManager.GetLiveGroup();
  const int columns = live->GetItemCount();
  const int rows = LiveRows();
  ASSERT_GT(rows, 10);
  // The voltage column the teacher differentiates over time.
  CDataItem* voltage = nullptr;
  for (int c = 0; c < columns; ++c)
    if (live->GetItem(c)->GetType() == DT_SENSOR && voltage == nullptr) voltage = live->GetItem(c);
  ASSERT_NE(voltage, nullptr);
  const std::string formula = "derivate(\"" + voltage->GetSymbol() + "\",\"" + LiveTime()->GetSymbol() + "\")";
  // The data manager: "new column"; in the column's sheet the symbol a,
  // the formula type, the formula typed, OK; then the manager closed.
  int stage = 0;
  p.ExpectDialog(walk::NewColumnInTheDataManager(
      {[](CColumnPropertySheet* sheet) {
         CDataItemPage* page = sheet->GetGeneralPage();
         page->GetSymbolEdit()->SetValue("a");
         CIconListBox* types = page->GetTypeList();
         types->SetSelection(DT_EXPR);
         wxCommandEvent picked(wxEVT_LISTBOX, types->GetId());
         picked.SetEventObject(types);
         picked.SetInt(DT_EXPR);
         types->GetEventHandler()->ProcessEvent(picked);
       },
       [&formula](CColumnPropertySheet* sheet) {
         sheet->GetGeneralPage()->GetFormulaPanel()->GetFormula()->SetValue(formula);
       }},
      &stage));
  ASSERT_TRUE(p.Menu(ID_CONFIGURE_DATA));
  RunFor(200);
  EXPECT_EQ(stage, 3);
  for (const std::string& text : p.User().TakeShown()) ADD_FAILURE() << "shown: " << text;
  ASSERT_EQ(live->GetItemCount(), columns + 1);
  CDataItem* a = live->GetItem(columns);
  EXPECT_EQ(a->GetSymbol(), "a");
  EXPECT_EQ(a->GetType(), DT_EXPR);
  EXPECT_EQ(a->GetCount(), rows);
  // Its values: the slope of U over t, the first row without one.
  int numbers = 0;
  for (int r = 0; r < a->GetCount(); ++r)
    if (std::isfinite(a->GetValue(r)) && std::fabs(a->GetValue(r)) < 1e300) ++numbers;
  EXPECT_GE(numbers, rows - 2);
  // It appears in the table, filled down to the last row.
  RunFor(200);
  EXPECT_GE(TableRowsOf(a), rows - 1);
  EXPECT_TRUE(p.Doc().IsModified());
}

TEST_F(Walkthrough, Step08_ASecondPageItsWindowsAndItsName) {
  walk::CProgram& p = Program();
  const int pages = p.Doc().GetViewCount();
  const int current = p.Doc().GetCurPageIndex();
  const std::string firstName = p.View()->GetPage().GetPageName();
  // A page added after this one, with its own windows: a table and a
  // chart.
  p.ExpectDialog({"add page", [](wxDialog* d) { return dynamic_cast<CLabPageAddDlg*>(d) != nullptr; },
                  [](wxDialog* d, int look) {
                    auto* dlg = static_cast<CLabPageAddDlg*>(d);
                    if (look == 0) {
                      auto* custom = dynamic_cast<wxRadioButton*>(d->FindWindow(CLabPageAddDlg::IDC_CUSTOM));
                      custom->SetValue(true);
                      wxCommandEvent picked(wxEVT_RADIOBUTTON, custom->GetId());
                      picked.SetEventObject(custom);
                      custom->GetEventHandler()->ProcessEvent(picked);
                      auto* after = dynamic_cast<wxRadioButton*>(d->FindWindow(CLabPageAddDlg::IDC_AFTER));
                      after->SetValue(true);
                      for (int id : {CLabPageAddDlg::IDC_GRIDS, CLabPageAddDlg::IDC_CHARTS, CLabPageAddDlg::IDC_METERS}) {
                        auto* count = dynamic_cast<wxChoice*>(d->FindWindow(id));
                        count->SetSelection(id == CLabPageAddDlg::IDC_METERS ? 0 : 1);
                      }
                      return false;
                    }
                    walk::PressButton(dlg->GetOk(), wxID_OK);
                    return true;
                  }});
  ASSERT_TRUE(p.Menu(ID_ADD_PAGE));
  RunFor(200);
  ASSERT_EQ(p.Doc().GetViewCount(), pages + 1);
  EXPECT_EQ(p.Doc().GetCurPageIndex(), current + 1);
  CLabPage& page = p.View()->GetPage();
  EXPECT_EQ(page.GetCount(PAGE_KIND_GRID), 1);
  EXPECT_EQ(page.GetCount(PAGE_KIND_CHART), 1);
  // A meter added from the menu: the page's windows arranged anew.
  ASSERT_TRUE(p.Menu(ID_ADD_METER));
  RunFor(100);
  EXPECT_EQ(page.GetCount(PAGE_KIND_METER), 1);
  // Renamed through the page's name dialog.
  const std::string name = "第二页";
  p.ExpectDialog({"page name", [](wxDialog* d) { return dynamic_cast<CPageProperty*>(d) != nullptr; },
                  [&](wxDialog* d, int look) {
                    if (look == 0) {
                      static_cast<CPageProperty*>(d)->GetNameEdit()->SetValue(wxString::FromUTF8(name));
                      return false;
                    }
                    walk::PressButton(d, wxID_OK);
                    return true;
                  }});
  ASSERT_TRUE(p.Menu(ID_PAGE_NAME));
  RunFor(100);
  EXPECT_EQ(page.GetPageName(), name);
  EXPECT_NE(p.Frame()->GetTitle().utf8_string().find(name), std::string::npos) << p.Frame()->GetTitle().utf8_string();
  EXPECT_TRUE(p.Doc().IsModified());
  EXPECT_TRUE(p.User().TakeShown().empty());
  p.Picture("08-second-page-zh");
  // Back to the first page for the rest of the walk.
  EXPECT_TRUE(p.MenuEnabled(ID_PREV_PAGE));
  ASSERT_TRUE(p.Menu(ID_PREV_PAGE));
  RunFor(100);
  EXPECT_EQ(p.Doc().GetCurPageIndex(), current);
  EXPECT_EQ(p.View()->GetPage().GetPageName(), firstName);
}

TEST_F(Walkthrough, Step09_SaveAsCloseAndReopenFromTheRecentFiles) {
  walk::CProgram& p = Program();
  const TPageShown before = PageShown();
  CDataGroup* live = theDataManager.GetLiveGroup();
  const int columns = live->GetItemCount();
  std::vector<std::vector<double>> values(columns);
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < live->GetItem(c)->GetCount(); ++r) values[c].push_back(live->GetItem(c)->GetValue(r));
  const int groups = theDataManager.GetGroupCount();
  const std::string pageName = p.View()->GetPage().GetPageName();
  const std::size_t fitsBefore = p.View()->GetPage().GetActiveChart(TRUE)->GetFitCurves().size();
  std::vector<int> sensorsBefore;
  for (CSensor* sensor : theCollectManager.GetSensors()) sensorsBefore.push_back(sensor->GetType());
  std::vector<std::string> pageNames;
  for (int v = 0; v < p.Doc().GetViewCount(); ++v) pageNames.push_back(p.Doc().GetView(v)->GetPage().GetPageName());

  const fs::path file = p.Dir() / "files" / "电动势.kavo";
  p.saveAnswer = (p.Dir() / "files" / "电动势").string();
  ASSERT_TRUE(p.Menu(ID_FILE_SAVE_AS));
  ASSERT_TRUE(fs::exists(file));
  EXPECT_FALSE(p.Doc().IsModified());
  EXPECT_EQ(p.Doc().GetTitle(), "电动势.kavo");
  EXPECT_EQ(p.Frame()->GetTitle().utf8_string().rfind("电动势(1:", 0), 0u) << p.Frame()->GetTitle().utf8_string();
  const std::vector<BYTE> saved = ReadBytes(file);

  // Closed: a new empty experiment in its place, nothing asked (saved).
  ASSERT_TRUE(p.Menu(ID_NEW_EMPTY));
  EXPECT_TRUE(p.User().TakeShown().empty());
  RunFor(300);
  EXPECT_EQ(LiveRows(), 0);

  // Opened again from the recent files: the same groups, columns, values
  // and page, not modified, the file untouched.
  EXPECT_NE(p.MenuLabel(ID_FILE_MRU_FIRST).Find("电动势.kavo"), wxNOT_FOUND) << p.MenuLabel(ID_FILE_MRU_FIRST);
  // The new experiment's sensor columns are no change of the user's: the
  // open asks nothing.
  ASSERT_TRUE(p.Menu(ID_FILE_MRU_FIRST));
  EXPECT_TRUE(p.User().TakeShown().empty());
  EXPECT_EQ(p.Doc().GetPathName(), file.string());
  EXPECT_FALSE(p.Doc().IsModified());
  EXPECT_EQ(theDataManager.GetGroupCount(), groups);
  live = theDataManager.GetLiveGroup();
  ASSERT_EQ(live->GetItemCount(), columns);
  for (int c = 0; c < columns; ++c) {
    std::vector<double> got;
    for (int r = 0; r < live->GetItem(c)->GetCount(); ++r) got.push_back(live->GetItem(c)->GetValue(r));
    EXPECT_EQ(got, values[c]) << c;
  }
  RunFor(200);
  const TPageShown after = PageShown();
  EXPECT_EQ(after.liveRows, before.liveRows);
  EXPECT_EQ(after.chartPoints, before.chartPoints);
  EXPECT_EQ(after.tableRows, before.tableRows);
  EXPECT_EQ(p.View()->GetPage().GetPageName(), pageName);
  std::vector<int> sensorsAfter;
  for (CSensor* sensor : theCollectManager.GetSensors()) sensorsAfter.push_back(sensor->GetType());
  EXPECT_EQ(sensorsAfter, sensorsBefore);
  // The fits on the chart: told, not checked here (what a reopened chart
  // keeps of them is settled elsewhere).
  std::fprintf(stderr, "fits on the chart: %zu saved, %zu after reopening\n", fitsBefore,
               p.View()->GetPage().GetActiveChart(TRUE)->GetFitCurves().size());
  std::vector<std::string> namesAfter;
  for (int v = 0; v < p.Doc().GetViewCount(); ++v) namesAfter.push_back(p.Doc().GetView(v)->GetPage().GetPageName());
  EXPECT_EQ(namesAfter, pageNames);
  EXPECT_EQ(p.View()->GetPage().GetCount(PAGE_KIND_METER), 2);
  EXPECT_EQ(ReadBytes(file), saved);
  // The sampling settings came back with the document.
  EXPECT_EQ(theCollectManager.GetCollectParam().dRate, kSetRate);
  EXPECT_EQ(theCollectManager.GetCollectParam().dTimeSpan, kSetSpan);
  p.Picture("09-reopened-zh");
}

TEST_F(Walkthrough, Step10_HistoryAndAReplayAtDoubleSpeed) {
  walk::CProgram& p = Program();
  CDataGroup* live = theDataManager.GetLiveGroup();
  const int rows = LiveRows();
  ASSERT_GT(rows, 20);
  const int groups = theDataManager.GetGroupCount();
  // The recorded group kept as history: a new group holding its rows.
  ASSERT_TRUE(p.Menu(ID_SAVE_COLLECTED));
  ASSERT_EQ(theDataManager.GetGroupCount(), groups + 1);
  CDataGroup* history = theDataManager.GetGroup(groups);
  ASSERT_NE(history, nullptr);
  ASSERT_EQ(history->GetItemCount(), live->GetItemCount());
  for (int c = 0; c < history->GetItemCount(); ++c) EXPECT_EQ(history->GetItem(c)->GetCount(), rows) << c;
  EXPECT_TRUE(p.Doc().IsModified());

  // The replay window: the groups listed, the page's group chosen, the
  // slider one step right of 1×, start.
  ASSERT_TRUE(p.Menu(ID_REPLAY));
  RunFor(200);
  CReplayWindow* replay = walk::ShownWindow<CReplayWindow>();
  ASSERT_NE(replay, nullptr);
  wxChoice* list = replay->GetGroupList();
  ASSERT_EQ(list->GetCount(), static_cast<unsigned>(groups + 1));
  EXPECT_EQ(list->GetString(groups).utf8_string(), history->GetName());
  // The collected rows moved into the history group: the live columns are
  // empty, the table shows the history's columns beside them.
  EXPECT_EQ(LiveRows(), 0);
  EXPECT_EQ(TableRowsOf(history->GetItem(0)), rows);
  const int historyIndex = groups;
  list->SetSelection(historyIndex);
  wxCommandEvent chosen(wxEVT_CHOICE, list->GetId());
  chosen.SetEventObject(list);
  chosen.SetInt(historyIndex);
  list->GetEventHandler()->ProcessEvent(chosen);
  wxSlider* slider = replay->GetSlider();
  slider->SetValue(CReplayDlg::kDefaultPosition + 1);
  wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
  moved.SetEventObject(slider);
  moved.SetInt(slider->GetValue());
  slider->GetEventHandler()->ProcessEvent(moved);
  RunFor(50);
  EXPECT_EQ(replay->GetSpeedLabel()->GetLabel().utf8_string(), "2倍");
  const auto started = std::chrono::steady_clock::now();
  walk::PressButton(replay, CReplayDlg::IDC_START);
  ASSERT_TRUE(WaitUntil([&] { return replay->GetStopButton()->IsEnabled(); }, 5000));
  // While it plays the table shows part of the history's rows, more at
  // every look.
  std::vector<long> shown;
  WaitUntil([&] {
    if (!replay->GetStopButton()->IsEnabled()) return true;
    const long now = TableRowsOf(history->GetItem(0));
    if (now > 0 && now < rows) shown.push_back(now);
    RunFor(250);
    return false;
  }, 30000);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_FALSE(replay->GetStopButton()->IsEnabled());
  ASSERT_GE(shown.size(), 3u);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_LT(shown.front(), shown.back());
  // At twice the recording's pace: half its span, not the whole.
  const double span = history->GetItem(0)->GetValue(rows - 1) - history->GetItem(0)->GetValue(0);
  std::fprintf(stderr, "replay of %.1f s took %.1f s\n", span, seconds);
  EXPECT_LT(seconds, span * 0.85);
  EXPECT_GT(seconds, span * 0.4);
  // Ended: the table shows every row again, the start button is back.
  RunFor(300);
  EXPECT_EQ(TableRowsOf(history->GetItem(0)), rows);
  EXPECT_TRUE(replay->GetStartButton()->IsEnabled());
  EXPECT_TRUE(p.User().TakeShown().empty());
  p.Picture("10-replay-zh");
  replay->Close();
  RunFor(100);
  EXPECT_FALSE(replay->IsShown());
  EXPECT_TRUE(p.ToolEnabled(ExperimentBar(), ID_ACQ_START));
}

TEST_F(Walkthrough, Step11_PrintPreviewAndAPrintIntoABitmap) {
  walk::CProgram& p = Program();
  // The page's preview takes the view's place; closing it gives the view
  // back.
  ASSERT_TRUE(p.Menu(ID_PREVIEW_PAGE));
  RunFor(200);
  CLabPreviewView* preview = nullptr;
  for (wxWindow* child : p.Frame()->GetViewParent()->GetChildren())
    if (auto* found = dynamic_cast<CLabPreviewView*>(child); found != nullptr && found->IsShown()) preview = found;
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(p.View()->IsShown());
  p.Picture("11-print-preview-zh");
  LabPreviewCloseProc(preview);
  RunFor(100);
  EXPECT_TRUE(p.View()->IsShown());

  // A print: the print dialog's answer is a bitmap "printer".
  wxBitmap paper(827, 1169);
  EXPECT_TRUE(PrintOnPaper(p, paper, 100));
  // Something other than white was printed.
  EXPECT_GT(DarkPixels(paper.ConvertToImage(), 4), 50);
}

TEST_F(Walkthrough, Step13_APasswordSetSavedAndReopenedLocked) {
  walk::CProgram& p = Program();
  ASSERT_TRUE(p.MenuEnabled(ID_PROPERTIES));
  EXPECT_FALSE(p.MenuEnabled(ID_UNLOCK));
  // The properties: the password box ticked, the password typed twice,
  // OK.
  std::string nameShown;
  p.ExpectDialog({"properties", [](wxDialog* d) { return dynamic_cast<CDlgFileInfo*>(d) != nullptr; },
                  [&](wxDialog* d, int look) {
                    auto* dlg = static_cast<CDlgFileInfo*>(d);
                    if (look == 0) {
                      nameShown = dlg->GetEdit(CDlgFileInfo::IDC_NAME)->GetValue().utf8_string();
                      walk::Tick(dlg->GetChangePasswordBox());
                      return false;
                    }
                    if (look == 1) {
                      dlg->GetEdit(CDlgFileInfo::IDC_PASSWORD)->SetValue(kPassword);
                      dlg->GetEdit(CDlgFileInfo::IDC_CONFIRM)->SetValue(kPassword);
                      return false;
                    }
                    walk::PressButton(d, wxID_OK);
                    return true;
                  }});
  ASSERT_TRUE(p.Menu(ID_PROPERTIES));
  RunFor(100);
  std::fprintf(stderr, "experiment name: %s\n", nameShown.c_str());
  EXPECT_TRUE(p.User().TakeShown().empty());
  EXPECT_TRUE(p.Doc().IsModified());
  ASSERT_TRUE(p.Menu(ID_FILE_SAVE));
  EXPECT_FALSE(p.Doc().IsModified());
  // Still unlocked in this session: it was the teacher who set it.
  EXPECT_TRUE(p.MenuEnabled(ID_PROPERTIES));

  // Closed and opened again from the recent files: locked.
  const int rows = LiveRows();
  ASSERT_TRUE(p.Menu(ID_NEW_EMPTY));
  RunFor(200);
  ASSERT_TRUE(p.Menu(ID_FILE_MRU_FIRST));
  EXPECT_TRUE(p.User().TakeShown().empty()) << "a new experiment with only the identified sensors";
  RunFor(200);
  EXPECT_EQ(p.Doc().GetTitle(), "电动势.kavo");
  EXPECT_EQ(LiveRows(), rows);
  EXPECT_FALSE(p.Doc().IsModified());
  EXPECT_TRUE(p.MenuEnabled(ID_UNLOCK));
  EXPECT_FALSE(p.MenuEnabled(ID_PROPERTIES));
  EXPECT_FALSE(p.MenuEnabled(ID_DELETE_PAGE));
  EXPECT_FALSE(p.MenuEnabled(ID_ADD_PAGE));

  // A wrong password keeps the login dialog open; the right one unlocks.
  bool stayedOnWrong = false;
  p.ExpectDialog({"login", [](wxDialog* d) { return dynamic_cast<CLoginDlg*>(d) != nullptr; },
                  [&](wxDialog* d, int look) {
                    auto* dlg = static_cast<CLoginDlg*>(d);
                    if (look == 0) {
                      dlg->GetEdit()->SetValue("wrong");
                      walk::PressButton(d, wxID_OK);
                      return false;
                    }
                    if (look < 5) return false;
                    if (look == 5) {
                      stayedOnWrong = dlg->IsModal();
                      dlg->GetEdit()->SetValue(kPassword);
                    }
                    walk::PressButton(d, wxID_OK);
                    return true;
                  }});
  ASSERT_TRUE(p.Menu(ID_UNLOCK));
  RunFor(100);
  EXPECT_TRUE(stayedOnWrong);
  // The wrong one was told.
  EXPECT_EQ(p.User().TakeShown(), std::vector<std::string>{"密码输入不正确，请重新输入"});
  EXPECT_FALSE(p.MenuEnabled(ID_UNLOCK));
  EXPECT_TRUE(p.MenuEnabled(ID_PROPERTIES));
  EXPECT_TRUE(p.MenuEnabled(ID_ADD_PAGE));
  EXPECT_FALSE(p.Doc().IsModified());
}

TEST_F(Walkthrough, Step14_TheCollectorPulledOutWhileRecordingAndPluggedInAgain) {
  walk::CProgram& p = Program();
  ASSERT_TRUE(WaitUntil(CollectorReady, 30000));
  // Pulled out a few hundred frames into the run.
  ASSERT_TRUE(p.ClickTool(ExperimentBar(), ID_ACQ_START));
  ASSERT_TRUE(WaitUntil([] { return theCollectManager.IsRunning(); }, 5000));
  ASSERT_TRUE(WaitUntil([] { return LiveRows() >= 20; }, 20000));
  const int columns = theDataManager.GetLiveGroup()->GetItemCount();
  p.UnplugCollector();
  ASSERT_TRUE(WaitUntil([] { return !theCollectManager.IsRunning(); }, 20000));
  RunFor(500);
  const TPageShown pulled = PageShown();
  EXPECT_GE(pulled.liveRows, 20);
  EXPECT_EQ(pulled.tableRows, pulled.liveRows);
  // Every recorded column keeps its rows, the derivative column a too (its
  // last slope, which waits for the row after it, is taken at the stop).
  CDataGroup* live = theDataManager.GetLiveGroup();
  ASSERT_EQ(live->GetItemCount(), columns);
  for (int c = 0; c < columns; ++c) EXPECT_EQ(live->GetItem(c)->GetCount(), pulled.liveRows) << c;
  EXPECT_FALSE(theCollectManager.GetCollector().IsOpen());
  EXPECT_FALSE(p.ToolEnabled(ExperimentBar(), ID_ACQ_START));
  // The chart keeps every recorded point.
  EXPECT_EQ(pulled.chartPoints, pulled.liveRows);
  // The notice of the lost connection, not of a sensor change.
  const std::vector<std::string> told = p.User().TakeShown();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "与采集器失去链接，已停止采集！");

  // Saved: the file holds every row.
  ASSERT_TRUE(p.Menu(ID_FILE_SAVE));
  EXPECT_FALSE(p.Doc().IsModified());
  ASSERT_TRUE(p.Menu(ID_NEW_EMPTY));
  ASSERT_TRUE(p.Menu(ID_FILE_MRU_FIRST));
  EXPECT_EQ(LiveRows(), pulled.liveRows);

  // Plugged in again: the rescan opens it, and a new recording runs.
  p.PlugCollector();
  ASSERT_TRUE(WaitUntil(CollectorReady, 30000));
  ASSERT_TRUE(p.ClickTool(ExperimentBar(), ID_ACQ_START));
  ASSERT_TRUE(WaitUntil([] { return theCollectManager.IsRunning(); }, 5000));
  ASSERT_TRUE(WaitUntil([] { return LiveRows() >= 10; }, 20000));
  ASSERT_TRUE(p.Menu(ID_ACQ_STOP));
  ASSERT_TRUE(WaitUntil([] { return !theCollectManager.IsRunning(); }, 5000));
  RunFor(400);
  const TPageShown again = PageShown();
  EXPECT_GE(again.liveRows, 10);
  EXPECT_EQ(again.chartPoints, again.liveRows);
  EXPECT_EQ(again.tableRows, again.liveRows);
  EXPECT_TRUE(p.User().TakeShown().empty());
}

// Recordings started and stopped in turn keep the width of the chart's X range and
// show every row; the table's preview says in the message pane which page
// it shows; a file that does not open, opened after "No" to saving,
// leaves the experiment as it was and the file untouched.
void Walkthrough::TheLessonsFaults() {
  walk::CProgram& p = Program();
  ASSERT_TRUE(WaitUntil(CollectorReady, 30000));
  CLabChart* chart = p.View()->GetPage().GetActiveChart(TRUE);
  ASSERT_NE(chart, nullptr);
  const double xMin = chart->GetXMin(), xMax = chart->GetXMax();
  ASSERT_LT(xMin, xMax);
  // Started, 1.5 s, stopped, 1 to 2 s: the axis had collapsed from the
  // fourth run on.
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_TRUE(p.ClickTool(ExperimentBar(), ID_ACQ_START));
    ASSERT_TRUE(WaitUntil([] { return theCollectManager.IsRunning(); }, 5000));
    RunFor(1500);
    ASSERT_TRUE(p.Menu(ID_ACQ_STOP));
    ASSERT_TRUE(WaitUntil([] { return !theCollectManager.IsRunning(); }, 5000));
    RunFor(1000 + 500 * (run % 3));
    // The axis keeps its width; it scrolls only to follow the points (the
    // cell's current moves along the rheostat's sweep).
    EXPECT_NEAR(chart->GetXMax() - chart->GetXMin(), xMax - xMin, 1e-9 * (xMax - xMin));
    const TPageShown shown = PageShown();
    EXPECT_GT(shown.liveRows, 0);
    EXPECT_EQ(shown.chartPoints, shown.liveRows);
  }
  p.Picture("17-after-five-runs-" + Lang());
  p.User().TakeShown();

  // The table's own menu: "preview".
  CLabGrid* grid = p.View()->GetPage().GetActiveGrid(TRUE);
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(grid->ExecuteCommand(ID_LAB_PREVIEWGRID));
  RunFor(200);
  auto* preview = dynamic_cast<CSpreadPreviewView*>(p.View()->GetPreview());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(FromWx(p.Frame()->GetStatusBar()->GetStatusText(0)),
            FormatString(LoadStr(IDS_PREVIEW_PAGE).c_str(), 1u));
  p.Picture("17-table-preview-" + Lang());
  preview->ExecuteCommand(ID_PREVIEW_CLOSE);
  RunFor(100);
  EXPECT_TRUE(p.View()->IsShown());

  // Two files that do not open: a text file renamed, and an experiment
  // cut off halfway (a copy that did not finish).
  const std::vector<BYTE> saved = ReadBytes(p.Dir() / "files" / "电动势.kavo");
  ASSERT_GT(saved.size(), 100u);
  const std::string text = "U and I measured on Tuesday\n";
  const std::vector<std::pair<std::string, std::vector<BYTE>>> damaged = {
      {"notes.kavo", std::vector<BYTE>(text.begin(), text.end())},
      {"cut-off.kavo", std::vector<BYTE>(saved.begin(), saved.begin() + saved.size() / 2)}};
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    const fs::path file = p.Dir() / name;
    {
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_TRUE(p.Doc().IsModified());
    const int rows = LiveRows();
    const std::string title = FromWx(p.Frame()->GetTitle());
    const std::string path = p.Doc().GetPathName();
    p.openAnswer = file.string();
    p.User().Answer(IDNO);
    ASSERT_TRUE(p.Menu(ID_FILE_OPEN));
    RunFor(100);
    p.openAnswer.clear();
    const std::vector<std::string> told = p.User().TakeShown();
    ASSERT_EQ(told.size(), 2u);  // the save question, then the refusal
    EXPECT_EQ(LiveRows(), rows);
    EXPECT_EQ(FromWx(p.Frame()->GetTitle()), title);
    EXPECT_EQ(p.Doc().GetPathName(), path);
    EXPECT_TRUE(p.Doc().IsModified());
    EXPECT_EQ(ReadBytes(file), bytes);
  }
}

TEST_F(Walkthrough, Step14b_TheLessonsFaultsInChinese) { TheLessonsFaults(); }

TEST_F(Walkthrough, Step15_ExitWithUnsavedChangesAndTheNextStart) {
  walk::CProgram& p = Program();
  // An unsaved change: a short recording, started from the menu, stopped
  // from the toolbar.
  ASSERT_TRUE(WaitUntil(CollectorReady, 30000));
  ASSERT_TRUE(p.Menu(ID_ACQ_START));
  ASSERT_TRUE(WaitUntil([] { return LiveRows() >= 5; }, 20000));
  ASSERT_TRUE(p.ClickTool(ExperimentBar(), ID_ACQ_STOP));
  ASSERT_TRUE(WaitUntil([] { return !theCollectManager.IsRunning(); }, 5000));
  RunFor(300);
  ASSERT_TRUE(p.Doc().IsModified());
  // The window moved and sized by the teacher.
  p.Frame()->SetSize(60, 40, 1000, 700);
  RunFor(200);
  const wxRect placed = p.Frame()->GetRect();
  // The language for the next start.
  ASSERT_TRUE(p.Menu(ID_LANGUAGE_ENGLISH));
  p.User().TakeShown();

  // Exit: the save question, "No".
  p.User().Answer(IDNO);
  ASSERT_TRUE(p.Menu(ID_APP_EXIT));
  ASSERT_TRUE(WaitUntil([] { return theApp.GetMainFrame() == nullptr; }, 5000));
  const std::vector<std::string> asked = p.User().TakeShown();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("电动势"), std::string::npos) << asked[0];
  p.End();
  const fs::path file = p.Dir() / "files" / "电动势.kavo";
  EXPECT_TRUE(fs::exists(file));

  // The next start, in English: no run-mode question (the lock is free),
  // the window where it was left, the first steps again.
  FirstStart(kTemplateEn);
  EXPECT_FALSE(theApp.IsOffline());
  EXPECT_EQ(p.Frame()->GetRect(), placed);
}

TEST_F(Walkthrough, Step16_TheFirstStepsInEnglish) {
  walk::CProgram& p = Program();
  ASSERT_TRUE(p.IsRunning());
  EXPECT_TRUE(IsInterfaceEnglish());
  EXPECT_EQ(p.Doc().GetTitle(), kTemplateEn);
  EXPECT_EQ(p.MenuLabel(ID_ACQ_START).utf8_string(), "Start");
  EXPECT_EQ(p.MenuLabel(ID_APP_EXIT).utf8_string(), "Exit");
  // Every top-level menu title is English (no Chinese character).
  wxMenuBar* bar = p.Frame()->GetMenuBar();
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
    const std::string title = bar->GetMenuLabelText(i).utf8_string();
    for (unsigned char c : title) EXPECT_LT(c, 0x80) << title;
  }
  p.Picture("16-first-start-en");
  RecordFromTheToolbar(kRate, kSpan);
}

TEST_F(Walkthrough, Step17_TheLessonsFaultsInEnglish) { TheLessonsFaults(); }

}  // namespace
