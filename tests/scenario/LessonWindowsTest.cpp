// The windows a chemistry and a physics lesson met, walked again in the real
// program on the lesson's desktop (a window manager, a screen of 1366 x
// 768: CTest runs suites named "...WmTest" there), first in Chinese, then
// after the next start in English. The titration's seven pH readings over
// the burette's volume: the chart's properties with the volume as X and
// both ranges typed in the same OK, statistics and fits, the sine fit
// refused with its message box above the result windows floating over the
// main window; the experiment saved under a name as long as the file system
// takes and its report written where nothing opens it; the chart's picture
// saved into a folder with a dot in its name; a window selected on the
// page; the Geiger counter's "save picture" cancelled.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "WxTestSupport.h"
#include "acquisition/CollectManager.h"
#include "app/WordReport.h"
#include "app/ZubApp.h"
#include "app/gui/FrameShell.h"
#include "app/gui/MainFrame.h"
#include "app/gui/MessageDialogService.h"
#include "app/gui/WidgetPicture.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "base/DesktopLauncher.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "fit/FitModel.h"
#include "pages/ChartDialogRules.h"
#include "pages/ChartToolRules.h"
#include "pages/LabWndRules.h"
#include "pages/gui/ChartPropertiesDlg.h"
#include "pages/gui/FitCurve.h"
#include "pages/gui/GeigerWnd.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabMeter.h"
#include "pages/gui/SpecialPage.h"
#include "platform/afx/Format.h"
#include "scenario/WalkSteps.h"
#include "scenario/Walkthrough.h"
#include "support/WindowStacking.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/MiniWnd.h"

namespace fs = std::filesystem;
using walk::Program;
using walk::RunFor;
using walk::WaitUntil;

// A namespace of its own: the scenario's files are built as one.
namespace lesson_windows {

// The lesson's seven readings: the volume of base run in from the burette,
// every 2 mL, and the pH read at each (before the end point).
const std::vector<double> kVolumes = {0, 2, 4, 6, 8, 10, 12};
const std::vector<double> kReadings = {2.5, 2.44, 2.49, 2.38, 2.5, 2.57, 2.32};

std::string Lang() { return IsInterfaceEnglish() ? "en" : "zh"; }

// The program folder the build fills: where this program runs.
fs::path ProgramDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// A shipped template of that name (either language's tree), copied into the
// walk's own folder as the teacher's experiment file.
fs::path CopyOfTemplate(const std::string& name) {
  const fs::path dir = ProgramDir();
  for (const char* tree : {"实验模板", "template"}) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir / tree, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().filename() != name + ".kavo") continue;
      const fs::path copy = Program().Dir() / "files" / (name + ".kavo");
      fs::copy_file(it->path(), copy, fs::copy_options::overwrite_existing);
      return copy;
    }
  }
  ADD_FAILURE() << "no template " << name;
  return {};
}

bool CollectorReadyWith(int sensors) {
  CCollectKavo& collector = theCollectManager.GetCollector();
  return collector.IsOpen() && theCollectManager.GetSensorCount() == sensors &&
         collector.GetWorkerState() == CCollectKavo::WS_COLLECTING && collector.GetPendingMask() == 0;
}

// A choice in a dialog changed as the user changes it: the selection, then
// the choice's event.
void Choose(wxChoice* choice, int index) {
  choice->SetSelection(index);
  wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
  event.SetEventObject(choice);
  event.SetInt(index);
  choice->GetEventHandler()->ProcessEvent(event);
}

// The screen as the user sees it, floating windows and message boxes too.
wxImage ScreenPicture() {
  GdkWindow* root = gdk_get_default_root_window();
  const int w = gdk_window_get_width(root), h = gdk_window_get_height(root);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, 0, 0, w, h);
  if (pixbuf == nullptr) return wxImage();
  wxImage image(w, h);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const guchar* px = pixels + y * stride + x * channels;
      image.SetRGB(x, y, px[0], px[1], px[2]);
    }
  g_object_unref(pixbuf);
  return image;
}

// How many pixels of the picture's outermost ring are dark, of how many.
std::pair<int, int> DarkRing(const wxImage& image) {
  int dark = 0, all = 0;
  const auto look = [&](int x, int y) {
    ++all;
    dark += image.GetRed(x, y) < 80 && image.GetGreen(x, y) < 80 && image.GetBlue(x, y) < 80;
  };
  for (int x = 0; x < image.GetWidth(); ++x) {
    look(x, 0);
    look(x, image.GetHeight() - 1);
  }
  for (int y = 1; y + 1 < image.GetHeight(); ++y) {
    look(0, y);
    look(image.GetWidth() - 1, y);
  }
  return {dark, all};
}

// The program's shown window highest in the manager's stacking order, `box`
// left out.
wxWindow* TopmostOtherThan(wxWindow* box) {
  wxWindow* top = nullptr;
  int highest = -1;
  for (wxWindow* window : wxTopLevelWindows) {
    if (window == box || !window->IsShown()) continue;
    const int place = wxtest::StackIndex(window);
    if (place > highest) {
      highest = place;
      top = window;
    }
  }
  return top;
}

// The program's own message boxes, each watched until the manager's order
// of it and the program's other windows has held a few looks, pictured
// with the screen, then answered with its default button.
class CWatchedBoxes : public wxTimer {
 public:
  struct TSeen {
    std::string text;
    bool above = false;
    int box = -1, topmost = -1;
    wxRect frame;  // where the manager framed it
  };
  CWatchedBoxes() {
    m_service.onShown = [this](wxMessageDialog& box) {
      m_pBox = &box;
      TSeen seen;
      seen.text = FromWx(box.GetMessage());
      m_seen.push_back(seen);
      m_nSettled = m_nTicks = 0;
      Start(30);
    };
  }
  IMessageService* Service() { return &m_service; }
  std::vector<TSeen> Take() {
    std::vector<TSeen> seen;
    seen.swap(m_seen);
    return seen;
  }
  std::string picture;  // the name of the next box's screen picture

  void Notify() override {
    if (m_pBox == nullptr) return;
    TSeen& now = m_seen.back();
    const int box = wxtest::StackIndex(m_pBox);
    const int top = wxtest::StackIndex(TopmostOtherThan(m_pBox));
    const bool above = box >= 0 && box > top;
    m_nSettled = box >= 0 && above == now.above ? m_nSettled + 1 : 0;
    now.above = above;
    now.box = box;
    now.topmost = top;
    if (m_nSettled < 5 && ++m_nTicks < 300) return;
    Stop();
    now.frame = wxtest::ScreenFrameRect(m_pBox);
    if (!picture.empty()) {
      Program().SavePicture(picture + (m_seen.size() > 1 ? "-" + std::to_string(m_seen.size()) : ""),
                            ScreenPicture());
    }
    wxMessageDialog* answered = m_pBox;
    m_pBox = nullptr;
    gtk_dialog_response(GTK_DIALOG(answered->GetHandle()), GTK_RESPONSE_OK);
  }

 private:
  CMessageDialogService m_service;
  wxMessageDialog* m_pBox = nullptr;
  std::vector<TSeen> m_seen;
  int m_nSettled = 0;
  int m_nTicks = 0;
};

// A desktop that opens nothing (no office program for the report).
class CNothingOpens : public IDesktopLauncher {
 public:
  BOOL OpenFile(const std::string& path) override {
    asked.push_back(path);
    return FALSE;
  }
  std::vector<std::string> asked;
};

class LessonWindowsWmTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!walk::StartToolkit()) return;
    if (!wxtest::HasWindowManager()) return;
    walk::FailOnToolkitChecks();
    walk::CProgram& p = Program();
    // The user's documents folder of this run (where a report goes that
    // cannot go beside its experiment).
    fs::create_directories(p.Dir() / "documents");
    std::ofstream(p.Dir() / "config" / "user-dirs.dirs")
        << "XDG_DOCUMENTS_DIR=\"" << (p.Dir() / "documents").string() << "\"\n";
    // The titration's pH sensor on CH1.
    p.UnplugCollector();
    walk::UseSensors("6");
    p.PlugCollector();
  }
  static void TearDownTestSuite() {
    if (!wxtest::IsWxStarted()) return;
    SetDesktopLauncher(nullptr);
    CLabChart::SetPictureDialog({});
    walk::EndProgram();
    walk::UseSensors("1,5");
  }
  void SetUp() override {
    if (!wxtest::IsWxStarted()) GTEST_SKIP() << "no display: run under tools/with-display.sh --wm";
    SKIP_WITHOUT_WINDOW_MANAGER();
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted() || !wxtest::HasWindowManager()) return;
    for (const std::string& fault : Program().TakeDialogFaults()) ADD_FAILURE() << fault;
  }

  static CLabChart* Chart() { return Program().View()->GetPage().GetActiveChart(TRUE); }
  // The collector pulled out, and once the program has noticed, another
  // with `sensors` plugged in; it is open and its sensor identified.
  static void SwapCollector(const std::string& sensors) {
    walk::CProgram& p = Program();
    p.UnplugCollector();
    EXPECT_TRUE(WaitUntil([] { return !theCollectManager.GetCollector().IsOpen(); }, 20000));
    RunFor(200);
    walk::UseSensors(sensors);
    p.PlugCollector();
    EXPECT_TRUE(WaitUntil([] { return CollectorReadyWith(1); }, 30000));
    p.User().TakeShown();  // the lost connection's notice
  }
  // The titration opened from the teacher's copy of the template of the
  // language the program runs in (for a start, the one it will run in).
  void OpenTheTitration(bool english);
  void TheReadingsAndTheChartsProperties();
  void TheFitsOnTheSevenPoints();
  void ALongNameAndTheReport();
  void TheChartsPictureAndASelectedWindow();
  void TheGeigerCountersPicture();
};

void LessonWindowsWmTest::OpenTheTitration(bool english) {
  walk::CProgram& p = Program();
  const fs::path file = CopyOfTemplate(english ? "Acid-base titration" : "酸碱中和滴定");
  ASSERT_FALSE(file.empty());
  if (!p.IsRunning()) {
    ASSERT_TRUE(p.Start({file.string()}));
  } else {
    p.User().Answer(IDNO);  // the experiment before it is not saved
    p.openAnswer = file.string();
    ASSERT_TRUE(p.Menu(ID_FILE_OPEN));
    p.openAnswer.clear();
  }
  ASSERT_NE(p.Frame(), nullptr);
  EXPECT_EQ(p.Doc().GetPathName(), file.string());
  ASSERT_TRUE(WaitUntil([] { return CollectorReadyWith(1); }, 30000));
  ASSERT_NE(Chart(), nullptr);
  EXPECT_EQ(IsInterfaceEnglish(), english);
  EXPECT_TRUE(p.User().TakeShown().empty());
}

// The seven readings, then the chart's properties: the volume as X and
// both ranges typed in the same OK. The X range was dropped (set before
// the column, which reset it to the column's).
void LessonWindowsWmTest::TheReadingsAndTheChartsProperties() {
  walk::CProgram& p = Program();
  CDataGroup* live = theDataManager.GetLiveGroup();
  ASSERT_NE(live, nullptr);
  CDataItem* time = live->GetTimeItem();
  ASSERT_NE(time, nullptr);
  CDataItem* pH = nullptr;
  for (int i = 0; i < live->GetItemCount(); ++i)
    if (live->GetItem(i) != time && live->GetItem(i)->GetType() == DT_SENSOR) pH = live->GetItem(i);
  ASSERT_NE(pH, nullptr);
  // The volume read off the burette at each reading: a column of its own
  // (the manual entry that gives it is the lesson's other part).
  auto* volume = new CDataItem(live, DT_NUMBER);
  live->AddItem(std::unique_ptr<CDataItem>(volume));
  volume->SetSymbol("V", TRUE);
  volume->SetUnit("mL");
  theDataLock.Lock();
  for (std::size_t i = 0; i < kReadings.size(); ++i) {
    time->AppendValue(static_cast<double>(i) * 30.0);
    pH->AppendValue(kReadings[i]);
    volume->AppendValue(kVolumes[i]);
  }
  theDataLock.Unlock();
  for (CDataItem* item : {time, pH, volume}) {
    double lo = 0, hi = 0;
    item->GetMinMax(lo, hi);
    item->SetValueRange(lo, hi);
  }
  p.View()->GetPage().OnNewDataItem(volume, 0);
  p.View()->GetPage().OnAppendData(static_cast<long>(kReadings.size()), FALSE);
  RunFor(100);

  CLabChart* chart = Chart();
  const std::string symbol = volume->GetSymbol();
  p.ExpectDialog({"chart properties", [](wxDialog* d) { return dynamic_cast<CLabChartDlg*>(d) != nullptr; },
                  [symbol](wxDialog* d, int look) {
                    auto* dlg = static_cast<CLabChartDlg*>(d);
                    if (look == 0) {
                      Choose(dlg->GetXColumn(), dlg->GetXColumn()->FindString(ToWx(symbol), true));
                      Choose(dlg->GetXScale(), CHART_SCALE_MANUAL);
                      dlg->GetLeft()->ChangeValue("-1");
                      dlg->GetRight()->ChangeValue("13");
                      Choose(dlg->GetYScale(), CHART_SCALE_MANUAL);
                      dlg->GetTop()->ChangeValue("3");
                      dlg->GetBottom()->ChangeValue("2");
                      return false;
                    }
                    walk::PressButton(d, wxID_OK);
                    return true;
                  }});
  ASSERT_TRUE(chart->ExecuteCommand(ID_LAB_PROPERTIES));
  RunFor(100);
  EXPECT_TRUE(p.User().TakeShown().empty());
  EXPECT_EQ(chart->GetXItem(), volume);
  EXPECT_DOUBLE_EQ(chart->GetXMin(), -1);
  EXPECT_DOUBLE_EQ(chart->GetXMax(), 13);
  EXPECT_DOUBLE_EQ(chart->GetYMin(), 2);
  EXPECT_DOUBLE_EQ(chart->GetYMax(), 3);
  p.Picture("lesson-02-titration-chart-" + Lang());
}

// Statistics twice and a line fit, each window inside the screen; then a
// sine fit, which diverged (A = 3e15) and was drawn without a word: now
// refused, with its message box above every window of the program (it
// opened beneath the fit results floating over the main window).
void LessonWindowsWmTest::TheFitsOnTheSevenPoints() {
  walk::CProgram& p = Program();
  CLabChart* chart = Chart();
  const wxRect screen = wxDisplay(0u).GetClientArea();
  auto inside = [&screen](wxWindow* window) {
    wxRect seen;
    int settled = 0;
    WaitUntil([&] {
      const wxRect now = wxtest::ScreenFrameRect(window);
      settled = now == seen && !now.IsEmpty() ? settled + 1 : 0;
      seen = now;
      return settled >= 5;
    }, 3000);
    EXPECT_TRUE(screen.Contains(seen)) << seen.x << ", " << seen.y << " " << seen.width << " x " << seen.height;
  };
  CWatchedBoxes boxes;
  p.UseMessageBoxes(boxes.Service());
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(p.Menu(ID_ANALYSIS_STATISTICS));
    ASSERT_FALSE(chart->GetInfoWindows().empty());
    inside(chart->GetInfoWindows().back()->GetWindow());
  }
  auto fitThroughTheDialog = [&](int model) {
    p.ExpectDialog(walk::FitCurveWith(model));
    ASSERT_TRUE(p.Menu(ID_ANALYSIS_FITCURVE));
    RunFor(100);
  };
  fitThroughTheDialog(FIT_LINE);
  ASSERT_EQ(chart->GetFitCurves().size(), 1u);
  inside(chart->GetFitCurves().back()->GetWnd().GetWindow());
  EXPECT_TRUE(boxes.Take().empty());
  boxes.picture = "lesson-03-sine-fit-refused-" + Lang();
  fitThroughTheDialog(FIT_SINE);
  WaitUntil([&boxes] { return !boxes.IsRunning(); }, 15000);
  boxes.picture.clear();
  p.UseMessageBoxes(nullptr);
  const std::vector<CWatchedBoxes::TSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, LoadStr(IDS_FIT_UNSUITABLE));
  EXPECT_TRUE(seen[0].above) << "box at " << seen[0].box << ", the topmost other window at " << seen[0].topmost;
  EXPECT_EQ(chart->GetFitCurves().size(), 1u);  // no curve drawn
  p.Picture("lesson-03-fits-" + Lang());
  // The result windows closed, as the teacher closes them.
  while (!chart->GetInfoWindows().empty()) chart->GetInfoWindows().back()->Close();
  while (!chart->GetFitCurves().empty()) chart->GetFitCurves().back()->GetWnd().Close();
  RunFor(100);
}

// Saved as a name of 251 to 255 bytes, which failed with "File name too
// long" (the save's temporary name was longer); then the report, which was
// written and never shown, with nothing said.
void LessonWindowsWmTest::ALongNameAndTheReport() {
  walk::CProgram& p = Program();
  const std::string title = IsInterfaceEnglish() ? "Acid-base titration, group 3 " : "酸碱中和滴定第三组";
  std::string stem;
  while (stem.size() + title.size() + 5 <= 255) stem += title;
  while (stem.size() + 5 < 251) stem += "x";
  const fs::path folder = p.Dir() / "files" / ("lesson-" + Lang());
  fs::create_directories(folder);
  const fs::path file = folder / (stem + ".kavo");
  ASSERT_GE(file.filename().string().size(), 251u);
  ASSERT_LE(file.filename().string().size(), 255u);
  p.saveAnswer = file.string();
  ASSERT_TRUE(p.Menu(ID_FILE_SAVE_AS));
  p.saveAnswer.clear();
  RunFor(100);
  EXPECT_TRUE(p.User().TakeShown().empty());
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(p.Doc().GetPathName(), file.string());
  EXPECT_FALSE(p.Doc().IsModified());

  CNothingOpens desktop;
  SetDesktopLauncher(&desktop);
  if (IsInterfaceEnglish()) {
    // The report is a Chinese document: the English interface makes none.
    if (p.MenuEnabled(ID_REPORT)) p.Menu(ID_REPORT);
    EXPECT_TRUE(desktop.asked.empty());
    EXPECT_TRUE(p.User().TakeShown().empty());
    SetDesktopLauncher(nullptr);
    return;
  }
  // The lesson's desktop names an office program for the report's type.
  g_wordVersion = 1;
  // The program's own message boxes: each inside the screen with the
  // report's long path in it.
  CWatchedBoxes boxes;
  p.UseMessageBoxes(boxes.Service());
  const wxRect screen = wxDisplay(0u).GetClientArea();
  auto told = [&](std::size_t count) {
    WaitUntil([&boxes] { return !boxes.IsRunning(); }, 15000);
    std::vector<std::string> texts;
    for (const CWatchedBoxes::TSeen& seen : boxes.Take()) {
      texts.push_back(seen.text);
      EXPECT_TRUE(screen.Contains(seen.frame))
          << seen.frame.x << ", " << seen.frame.y << " " << seen.frame.width << " x " << seen.frame.height;
    }
    EXPECT_EQ(texts.size(), count);
    texts.resize(count);
    return texts;
  };
  boxes.picture = "lesson-04-report-not-opened-" + Lang();
  ASSERT_TRUE(p.Menu(ID_REPORT));
  RunFor(100);
  ASSERT_EQ(desktop.asked.size(), 1u);
  const fs::path report = desktop.asked[0];
  EXPECT_EQ(report.parent_path(), folder);
  EXPECT_TRUE(fs::exists(report));
  EXPECT_LE(report.filename().string().size(), 255u);
  EXPECT_EQ(told(1)[0], FormatString(LoadStr(IDS_REPORT_NOT_OPENED).c_str(), report.c_str()));
  // The experiment's folder gone (the stick pulled out): the report goes to
  // the documents folder, and the user is told where.
  const fs::path gone = folder.string() + "-gone";
  fs::rename(folder, gone);
  boxes.picture = "lesson-04-report-elsewhere-" + Lang();
  ASSERT_TRUE(p.Menu(ID_REPORT));
  RunFor(100);
  ASSERT_EQ(desktop.asked.size(), 2u);
  const fs::path elsewhere = desktop.asked[1];
  EXPECT_EQ(elsewhere.parent_path(), p.Dir() / "documents");
  EXPECT_TRUE(fs::exists(elsewhere));
  const std::vector<std::string> texts = told(2);
  EXPECT_EQ(texts[0], FormatString(LoadStr(IDS_REPORT_ELSEWHERE).c_str(), elsewhere.c_str()));
  EXPECT_EQ(texts[1], FormatString(LoadStr(IDS_REPORT_NOT_OPENED).c_str(), elsewhere.c_str()));
  p.UseMessageBoxes(nullptr);
  fs::rename(gone, folder);
  SetDesktopLauncher(nullptr);
}

// The chart's picture saved as a name without an extension into a folder
// whose name has a dot: it lost ".bmp" (added only to a path without any
// dot). Then a window of the page selected with a click: no border showed.
void LessonWindowsWmTest::TheChartsPictureAndASelectedWindow() {
  walk::CProgram& p = Program();
  CLabChart* chart = Chart();
  const fs::path folder = p.Dir() / "files" / ("class-3.2-" + Lang());
  fs::create_directories(folder);
  const std::string name = IsInterfaceEnglish() ? "titration curve" : "滴定曲线";
  std::string title;
  CLabChart::SetPictureDialog([&](wxWindow*, const std::string& dialogTitle, const std::string&,
                                  const std::string&, std::string* path) {
    title = dialogTitle;
    *path = (folder / name).string();
    return TRUE;
  });
  ASSERT_TRUE(chart->ExecuteCommand(ID_LAB_SAVEPICTURE));
  CLabChart::SetPictureDialog({});
  EXPECT_EQ(title, LoadStr(IDS_SPEC_SAVE_PICTURE));
  EXPECT_TRUE(p.User().TakeShown().empty());
  const fs::path saved = folder / (name + ".bmp");
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_FALSE(fs::exists(folder / name));
  wxImage picture;
  EXPECT_TRUE(picture.LoadFile(ToWx(saved.string()), wxBITMAP_TYPE_BMP));

  // The meter clicked with the mouse.
  const std::vector<CLabWnd*>& meters = p.View()->GetPage().GetWindows(PAGE_KIND_METER);
  ASSERT_FALSE(meters.empty());
  CLabWnd* meter = meters[0];
  const auto before = DarkRing(DrawWidget(meter));
  p.Frame()->Raise();
  RunFor(50);
  const wxRect area = meter->GetScreenRect();
  wxUIActionSimulator mouse;
  mouse.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
  RunFor(50);
  mouse.MouseClick();
  WaitUntil([meter] { return meter->IsSelected() != FALSE; }, 3000);
  ASSERT_TRUE(meter->IsSelected());
  RunFor(100);
  const auto selected = DarkRing(DrawWidget(meter));
  EXPECT_LT(before.first, before.second / 2);
  EXPECT_EQ(selected.first, selected.second);
  p.Picture("lesson-05-selected-meter-" + Lang());
}

// The Geiger counter's window, its "save picture" cancelled: the dialog had
// no title, and Cancel said "An error occurred while saving the picture".
void LessonWindowsWmTest::TheGeigerCountersPicture() {
  walk::CProgram& p = Program();
  SwapCollector("16");
  const fs::path file = CopyOfTemplate(IsInterfaceEnglish() ? "Counting radioactivity" : "放射性的计数");
  p.User().Answer(IDNO);
  p.openAnswer = file.string();
  ASSERT_TRUE(p.Menu(ID_FILE_OPEN));
  p.openAnswer.clear();
  auto geiger = [&p]() -> CDlgSpecGMJSQ* {
    CPageSpec* page = p.View() != nullptr ? p.View()->GetSpecialPage() : nullptr;
    return page != nullptr ? dynamic_cast<CDlgSpecGMJSQ*>(page->GetSpecDlg()) : nullptr;
  };
  ASSERT_TRUE(WaitUntil([&] { return CollectorReadyWith(1) && geiger() != nullptr; }, 30000));
  p.User().TakeShown();
  RunFor(300);
  p.Picture("lesson-06-geiger-" + Lang());
  // The toolkit's own file chooser (not a window of the program's
  // toolkit objects): its title read once the user has seen it, then its
  // Cancel.
  std::string title;
  bool cancelled = false;
  int looks = 0;
  wxTimer look;
  look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l != nullptr; l = l->next) {
      if (cancelled || !GTK_IS_FILE_CHOOSER_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
      if (++looks == 10) p.SavePicture("lesson-06-geiger-save-dialog-" + Lang(), ScreenPicture());
      if (looks < 12) continue;
      const char* text = gtk_window_get_title(GTK_WINDOW(l->data));
      title = text != nullptr ? text : "";
      cancelled = true;
      gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
    }
    g_list_free(windows);
  });
  look.Start(50);
  walk::PressButton(geiger(), CDlgSpecGMJSQ::IDC_SAVE_PICTURE);
  EXPECT_TRUE(WaitUntil([&] { return cancelled; }, 10000));
  RunFor(200);
  look.Stop();
  EXPECT_EQ(title, LoadStr(IDS_SPEC_SAVE_PICTURE));
  EXPECT_TRUE(p.User().TakeShown().empty());
  // Back to the titration's pH sensor.
  SwapCollector("6");
}

// ---- the lesson, in Chinese

TEST_F(LessonWindowsWmTest, Step01_TheTitrationOpens) { OpenTheTitration(false); }
TEST_F(LessonWindowsWmTest, Step02_TheReadingsAndTheChartsProperties) { TheReadingsAndTheChartsProperties(); }
TEST_F(LessonWindowsWmTest, Step03_TheFitsOnTheSevenPoints) { TheFitsOnTheSevenPoints(); }
TEST_F(LessonWindowsWmTest, Step04_ALongNameAndTheReport) { ALongNameAndTheReport(); }
TEST_F(LessonWindowsWmTest, Step05_TheChartsPictureAndASelectedWindow) { TheChartsPictureAndASelectedWindow(); }
TEST_F(LessonWindowsWmTest, Step06_TheGeigerCountersPicture) { TheGeigerCountersPicture(); }

// ---- the next start, in English

TEST_F(LessonWindowsWmTest, Step07_TheNextStartInEnglish) {
  walk::CProgram& p = Program();
  ASSERT_TRUE(p.IsRunning());
  ASSERT_TRUE(p.Menu(ID_LANGUAGE_ENGLISH));
  p.User().TakeShown();
  p.User().Answer(IDNO);
  ASSERT_TRUE(p.CloseMainWindow());
  p.End();
  p.User().TakeShown();
  OpenTheTitration(true);
}
TEST_F(LessonWindowsWmTest, Step08_TheReadingsAndTheChartsProperties) { TheReadingsAndTheChartsProperties(); }
TEST_F(LessonWindowsWmTest, Step09_TheFitsOnTheSevenPoints) { TheFitsOnTheSevenPoints(); }
TEST_F(LessonWindowsWmTest, Step10_ALongNameAndTheReport) { ALongNameAndTheReport(); }
TEST_F(LessonWindowsWmTest, Step11_TheChartsPictureAndASelectedWindow) { TheChartsPictureAndASelectedWindow(); }
TEST_F(LessonWindowsWmTest, Step12_TheGeigerCountersPicture) { TheGeigerCountersPicture(); }

}  // namespace lesson_windows
