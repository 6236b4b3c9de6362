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
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "widgets/gui/GuiText.h"
#include "platform/afx/Format.h"
#include <wx/statusbr.h>
#include "app/gui/LabPreviewView.h"
#include "app/gui/LabPrintout.h"
#include "app/gui/WidgetPicture.h"
#include "app/gui/ZubView.h"
#include "app/ViewRules.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/SpreadPreview.h"
#include "pages/LabWndRules.h"
#include "platform/sheet/SheetGrid.h"
#include <wx/button.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <cmath>
#include "data/SensorCodes.h"
#include "pages/PageLayout.h"
#include "pages/gui/LabSplitterWnd.h"
#include "pages/gui/LabWnd.h"
#include "pages/gui/SpecialPage.h"
#include "pages/gui/SpecialWnd.h"
#include "app/gui/DocumentClasses.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Object.h"
#include "support/LabWindowTest.h"
#include "widgets/gui/BitmapDib.h"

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


// ---- printing and preview -------------------------------------------------------

// A context drawing into a bitmap that tells the resolution of a printer,
// as the toolkit's printer context does: its fonts' points come out in
// screen pixels of its own, its resolution is only what it reports.
class CPrinterLikeDCImpl : public wxGCDCImpl {
 public:
  CPrinterLikeDCImpl(wxDC* owner, const wxMemoryDC& target, int ppi) : wxGCDCImpl(owner, target), m_ppi(ppi) {}
  wxSize GetPPI() const override { return wxSize(m_ppi, m_ppi); }

 private:
  int m_ppi;
};

class CPrinterLikeDC : public wxDC {
 public:
  CPrinterLikeDC(const wxMemoryDC& target, int ppi) : wxDC(new CPrinterLikeDCImpl(this, target, ppi)) {}
};

// The print service of the tests: each job printed into a white bitmap of
// `m_paper` at the screen's resolution (so a screen pixel is a printed one).
class ZubViewPrintTest : public ZubViewTest {
 protected:
  void SetUp() override {
    ZubViewTest::SetUp();
    if (IsSkipped()) return;
    SetPrintService([this](wxWindow*, TPrintJob& job) { return PrintIntoBitmap(job); });
    // Ten seconds of a recording on the live group's columns: time and one
    // sensor.
    std::vector<double> times, values;
    for (int i = 0; i <= 200; ++i) {
      times.push_back(i * 0.05);
      values.push_back(std::sin(i * 0.08) * 3.0);
    }
    CDataItem* sensor = AddColumn(DT_SENSOR, "F", "N", TRUE);
    m_group->GetItem(0)->AssignValues(times);
    sensor->AssignValues(values);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    SetPrintService(nullptr);
    if (m_group != nullptr) m_group->GetItem(0)->AssignValues({});
    ZubViewTest::TearDown();
  }
  BOOL PrintIntoBitmap(TPrintJob& job) {
    ++m_nJobs;
    m_printed = wxBitmap(m_paper.x, m_paper.y, 24);
    wxMemoryDC dc(m_printed);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (job.printout != nullptr && m_nPrinterPPI > 0) {
      CPrinterLikeDC printer(dc, m_nPrinterPPI);
      return PrintOnContext(*job.printout, printer, wxSize(m_nPrinterPPI, m_nPrinterPPI));
    }
    if (job.printout != nullptr) return PrintOnContext(*job.printout, dc, wxGetDisplayPPI());
    m_offered = {job.minPage, job.maxPage};
    return job.printTable(m_range.first, m_range.second, &dc, nullptr);
  }
  wxImage Printed() const { return m_printed.ConvertToImage(); }
  // The page's windows drawn, the view at `size`.
  void Settle(wxSize size = wxSize(900, 700)) {
    m_frame->SetClientSize(size);
    m_view->SetSize(size);
    wxtest::RunLoop(60);
  }
  static int DarkPixels(const wxImage& image, const wxRect& rect) {
    int dark = 0;
    for (int y = rect.y; y < rect.GetBottom(); ++y)
      for (int x = rect.x; x < rect.GetRight(); ++x) dark += image.GetRed(x, y) < 160;
    return dark;
  }
  static void Click(wxButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }

  wxSize m_paper{1000, 1000};
  // Above 0: jobs print on a printer's context of this resolution.
  int m_nPrinterPPI = 0;
  wxBitmap m_printed;
  int m_nJobs = 0;
  std::pair<int, int> m_offered{0, 0};
  std::pair<int, int> m_range{0, 0};
};

TEST_F(ZubViewPrintTest, TheChartPrintsItselfIntoTheShrunkPageThroughThePrintout) {
  ASSERT_NE(m_view->AddPageWindow(PAGE_KIND_CHART), nullptr);
  Settle();
  TCommandState state;
  ASSERT_TRUE(m_view->OnUpdateCommand(ID_FRAME_PRINTCHART, &state));
  EXPECT_TRUE(state.bEnabled);
  ASSERT_TRUE(m_view->OnCommand(ID_FRAME_PRINTCHART));
  EXPECT_EQ(m_view->GetPrintMode(), PRINT_MODE_CHART);
  ASSERT_EQ(m_nJobs, 1);

  // The chart's own print into the page less a twentieth on each side.
  wxBitmap expected(m_paper.x, m_paper.y, 24);
  {
    wxMemoryDC dc(expected);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    CLabChart* chart = m_view->GetPage().GetActiveChart(TRUE);
    ASSERT_TRUE(chart->GetChart().Print(dc, 50, 50, 900, 900));
  }
  const wxImage printed = Printed();
  const wxImage want = expected.ConvertToImage();
  EXPECT_GT(DarkPixels(printed, wxRect(50, 50, 900, 900)), 2000);
  EXPECT_EQ(DarkPixels(printed, wxRect(0, 0, 1000, 48)), 0);
  EXPECT_EQ(DarkPixels(printed, wxRect(0, 952, 1000, 48)), 0);
  int differing = 0;
  for (int y = 0; y < m_paper.y; ++y)
    for (int x = 0; x < m_paper.x; ++x) differing += printed.GetRed(x, y) != want.GetRed(x, y);
  EXPECT_EQ(differing, 0);

  // No chart on the page: disabled.
  m_view->GetPage().DestroyAllWindows();
  ASSERT_TRUE(m_view->OnUpdateCommand(ID_FRAME_PRINTCHART, &state));
  EXPECT_FALSE(state.bEnabled);
}

// The rows below a chart's plot frame (its bottom line: the lowest row
// dark over most of `area`'s width): the frame line's thickness and the
// height of the X axis's tick labels, the band of rows below it with the
// most ink (the axis's title has less).
struct TBelowPlot {
  int frame = 0;
  int labels = 0;
};
TBelowPlot MeasureBelowPlot(const wxImage& image, const wxRect& area) {
  auto darkInRow = [&](int y) {
    int dark = 0;
    for (int x = area.x; x < area.GetRight(); ++x) dark += image.GetRed(x, y) < 128;
    return dark;
  };
  TBelowPlot m;
  int y = area.GetBottom();
  while (y > area.y && darkInRow(y) < area.width / 2) --y;
  for (; y > area.y && darkInRow(y) >= area.width / 2; --y) ++m.frame;
  int most = 0;
  for (y += m.frame + 1; y < area.GetBottom();) {
    int rows = 0, ink = 0;
    for (int dark; y < area.GetBottom() && (dark = darkInRow(y)) > 0; ++y, ++rows) ink += dark;
    if (ink > most) {
      most = ink;
      m.labels = rows;
    }
    ++y;
  }
  return m;
}

// File > Print with a chart: on a printer at 300 dpi the labels, the lines
// and the points come out at their size on the screen, the page filled.
TEST_F(ZubViewPrintTest, TheChartPrintsAtThePrintersResolution) {
  CLabWnd* wnd = m_view->AddPageWindow(PAGE_KIND_CHART);
  ASSERT_NE(wnd, nullptr);
  Settle();
  auto* chart = dynamic_cast<CLabChart*>(wnd);
  ASSERT_NE(chart, nullptr);
  // The X axis (with its ticks) in the middle, the plot's bottom edge clear.
  chart->ZoomToData(3);
  wxtest::RunLoop(30);
  const wxImage screen = chart->GetChart().GetControl()->RenderBitmap().ConvertToImage();
  const TBelowPlot onScreen = MeasureBelowPlot(screen, wxRect(screen.GetSize()));
  ASSERT_GT(onScreen.frame, 0);
  ASSERT_GT(onScreen.labels, 4);

  m_nPrinterPPI = 300;
  m_paper = wxSize(6 * 300, 4 * 300);
  ASSERT_TRUE(m_view->OnCommand(ID_FRAME_PRINTCHART));
  ASSERT_EQ(m_nJobs, 1);
  const wxImage printed = Printed();
  const TBelowPlot onPaper = MeasureBelowPlot(printed, wxRect(m_paper.x / 20, m_paper.y / 20, m_paper.x * 9 / 10, m_paper.y * 9 / 10));
  // In points: on the screen at its resolution, on paper at 300 dpi.
  const double screenPPI = wxGetDisplayPPI().y;
  const double labelOnScreen = onScreen.labels * 72.0 / screenPPI;
  const double labelOnPaper = onPaper.labels * 72.0 / 300.0;
  EXPECT_NEAR(labelOnPaper, labelOnScreen, 0.2 * labelOnScreen) << onPaper.labels << " rows at 300 dpi";
  EXPECT_GT(labelOnPaper, 5.0);
  EXPECT_NEAR(onPaper.frame * 72.0 / 300.0, onScreen.frame * 72.0 / screenPPI, 0.5 * 72.0 / 300.0 + 0.3 * onScreen.frame * 72.0 / screenPPI);
}

// The snapshot shrunk into a preview's page keeps its one-pixel strokes
// (the minus signs of the labels), across as well as along.
TEST_F(ZubViewPrintTest, ThePreviewsSmallerPageKeepsTheSnapshotsThinStrokes) {
  wxImage page(900, 700);
  page.SetRGB(wxRect(page.GetSize()), 255, 255, 255);
  std::vector<int> rows, columns;
  for (int y = 20; y < 680; y += 7) {
    rows.push_back(y);
    page.SetRGB(wxRect(100, y, 300, 1), 0, 0, 0);
  }
  for (int x = 450; x < 880; x += 7) {
    columns.push_back(x);
    page.SetRGB(wxRect(x, 20, 1, 300), 0, 0, 0);
  }
  const std::vector<BYTE> snapshot = BitmapToDIB(wxBitmap(page));
  ASSERT_FALSE(snapshot.empty());
  CLabPrintout printout(&m_view->GetPage(), PRINT_MODE_PAGE, &snapshot);
  // The preview draws the printer's page (A4 at 300 dpi) into a bitmap of
  // the size it shows it at.
  const wxSize printerPage(2480, 3508);
  const wxSize shown(400, 566);
  wxBitmap bitmap(shown.x, shown.y, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    printout.SetDC(&dc);
    printout.SetPPIPrinter(300, 300);
    printout.SetPPIScreen(96, 96);
    printout.SetPageSizePixels(printerPage.x, printerPage.y);
    const TPrintRect drawing = printout.PrepareDC(dc);
    printout.PrintPage(dc, drawing);
    printout.SetDC(nullptr);
  }
  const wxImage image = bitmap.ConvertToImage();
  // Where the snapshot went: its width fills the page less a twentieth on
  // each side.
  const double scale = 0.9 * shown.x / page.GetWidth();
  const int left = shown.x / 20;
  const int top = static_cast<int>(std::lround(shown.y / 2.0 - page.GetHeight() * scale / 2));
  auto darkest = [&](const wxRect& r) {
    int v = 255;
    for (int y = std::max(0, r.y); y <= std::min(image.GetHeight() - 1, r.GetBottom()); ++y)
      for (int x = std::max(0, r.x); x <= std::min(image.GetWidth() - 1, r.GetRight()); ++x) v = std::min<int>(v, image.GetRed(x, y));
    return v;
  };
  int lost = 0;
  for (int y : rows) {
    const int at = top + static_cast<int>(std::floor(y * scale));
    // One column in the middle of the stroke, the row it fell on and the
    // next (the stroke may straddle them).
    lost += darkest(wxRect(left + static_cast<int>(250 * scale), at, 1, 2)) > 215;
  }
  for (int x : columns) {
    const int at = left + static_cast<int>(std::floor(x * scale));
    lost += darkest(wxRect(at, top + static_cast<int>(170 * scale), 2, 1)) > 215;
  }
  EXPECT_EQ(lost, 0) << "of " << rows.size() << " rows and " << columns.size() << " columns";
}

TEST_F(ZubViewPrintTest, PagePreviewsPrintButtonPrintsTheSnapshotAndALaterPrintAgain) {
  ASSERT_NE(m_view->AddPageWindow(PAGE_KIND_CHART), nullptr);
  ASSERT_NE(m_view->AddPageWindow(PAGE_KIND_GRID), nullptr);
  ASSERT_NE(m_view->AddPageWindow(PAGE_KIND_METER), nullptr);
  Settle();
  // The page as the toolkit draws it, before the preview hides it.
  const wxImage drawn = DrawWidget(m_view);
  ASSERT_TRUE(drawn.IsOk());
  ASSERT_TRUE(m_view->OnCommand(ID_PREVIEW_PAGE));
  EXPECT_EQ(m_view->GetPrintMode(), PRINT_MODE_PAGE);
  auto* preview = dynamic_cast<CLabPreviewView*>(m_view->GetPreview());
  ASSERT_NE(preview, nullptr);
  wxtest::RunLoop(40);
  EXPECT_FALSE(m_view->IsShown());
  EXPECT_TRUE(preview->IsShown());
  EXPECT_EQ(preview->GetParent(), m_view->GetParent());
  EXPECT_EQ(preview->GetRect(), m_view->GetRect());
  EXPECT_FALSE(preview->GetButton(ID_PREVIEW_NEXT)->IsEnabled());
  // While the preview stands in for it the view's commands are off.
  TCommandState state;
  ASSERT_TRUE(m_view->OnUpdateCommand(ID_ADD_TABLE, &state));
  EXPECT_FALSE(state.bEnabled);

  // The snapshot is the page as drawn: 900 by 700.
  const wxImage snapshot = DibToImage(m_view->GetSnapshot());
  ASSERT_TRUE(snapshot.IsOk());
  ASSERT_EQ(snapshot.GetSize(), wxSize(900, 700));
  ASSERT_EQ(drawn.GetSize(), snapshot.GetSize());

  Click(preview->GetButton(ID_PREVIEW_PRINT));
  EXPECT_EQ(m_view->GetPreview(), nullptr);
  EXPECT_TRUE(m_view->IsShown());
  ASSERT_EQ(m_nJobs, 1);
  // 1000 less 50 on each side: the width fills at 900 and the height of
  // 700 is centred in 900.
  auto expectSnapshotPrinted = [&](const char* when) {
    const wxImage printed = Printed();
    int differing = 0;
    for (int y = 0; y < 700; ++y)
      for (int x = 0; x < 900; ++x)
        for (int c = 0; c < 3; ++c)
          differing += std::abs(printed.GetData()[3 * ((150 + y) * 1000 + 50 + x) + c] -
                                snapshot.GetData()[3 * (y * 900 + x) + c]) > 2;
    EXPECT_EQ(differing, 0) << when;
    EXPECT_EQ(DarkPixels(printed, wxRect(0, 0, 1000, 149)), 0) << when;
    EXPECT_EQ(DarkPixels(printed, wxRect(0, 851, 1000, 149)), 0) << when;
  };
  expectSnapshotPrinted("from the preview");
  int differing = 0;
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 900; ++x) differing += snapshot.GetRed(x, y) != drawn.GetRed(x, y);
  EXPECT_LT(differing, 900 * 700 / 50) << "the snapshot is the page's drawing";

  wxtest::RunLoop(30);
  EXPECT_EQ(GetPreviewCovered(preview), nullptr);
  ASSERT_TRUE(m_view->OnCommand(ID_FILE_PRINT));
  ASSERT_EQ(m_nJobs, 2);
  expectSnapshotPrinted("printed again");
}

TEST_F(ZubViewPrintTest, TablePreviewOpensInTheViewsPlaceAndClosesBackToIt) {
  m_frame->CreateStatusBar(2);
  CLabWnd* table = m_view->AddPageWindow(PAGE_KIND_GRID);
  ASSERT_NE(table, nullptr);
  Settle();
  ASSERT_TRUE(m_view->OnCommand(ID_FRAME_PREVIEWGRID));
  auto* preview = dynamic_cast<CSpreadPreviewView*>(m_view->GetPreview());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetGrid(), table);
  EXPECT_FALSE(m_view->IsShown());
  EXPECT_EQ(preview->GetRect(), m_view->GetRect());
  const LONG pages = preview->GetState().nPageCount;
  EXPECT_GE(pages, 2);
  // The main window's message pane says which pages it shows.
  wxStatusBar* status = m_frame->GetStatusBar();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(FromWx(status->GetStatusText(0)), FormatString(LoadStr(IDS_PREVIEW_PAGE).c_str(), 1u));
  preview->ExecuteCommand(ID_PREVIEW_NEXT);
  EXPECT_EQ(FromWx(status->GetStatusText(0)), FormatString(LoadStr(IDS_PREVIEW_PAGE).c_str(), 2u));
  preview->ExecuteCommand(ID_PREVIEW_PREV);
  preview->ExecuteCommand(ID_PREVIEW_NUMPAGE);
  EXPECT_EQ(FromWx(status->GetStatusText(0)), preview->GetPageText());
  EXPECT_NE(preview->GetPageText().find("1-2"), std::string::npos) << preview->GetPageText();

  preview->ExecuteCommand(ID_PREVIEW_CLOSE);
  EXPECT_TRUE(m_view->IsShown());
  EXPECT_EQ(m_view->GetPreview(), nullptr);
  EXPECT_EQ(status->GetStatusText(0), wxString());
  wxtest::RunLoop(30);
  EXPECT_EQ(m_frame->GetChildren().IndexOf(preview), wxNOT_FOUND);

  // Its print button: the preview closes and the table's print dialog
  // offers all its pages; the chosen range is the job's only.
  ASSERT_TRUE(m_view->OnCommand(ID_FRAME_PREVIEWGRID));
  preview = dynamic_cast<CSpreadPreviewView*>(m_view->GetPreview());
  ASSERT_NE(preview, nullptr);
  m_range = {2, 2};
  preview->ExecuteCommand(ID_PREVIEW_PRINT);
  EXPECT_TRUE(m_view->IsShown());
  ASSERT_EQ(m_nJobs, 1);
  EXPECT_EQ(m_offered, std::make_pair(1, static_cast<int>(pages)));
  EXPECT_EQ(m_view->GetPrintMode(), PRINT_MODE_TABLE);
  EXPECT_GT(DarkPixels(Printed(), wxRect(0, 0, 1000, 1000)), 500);
  TSheetPrintOptions options;
  static_cast<CLabGrid*>(table)->GetSheet()->GetPrintOptions(options);
  EXPECT_EQ(options.pageFrom, 0);
  EXPECT_EQ(options.pageTo, 0);
  EXPECT_EQ(options.printerDC, nullptr);
  EXPECT_EQ(static_cast<CLabGrid*>(table)->GetSheet()->GetPrintPageCount(), pages);
  wxtest::RunLoop(30);

  // Without a table the preview cannot start.
  m_view->GetPage().DestroyAllWindows();
  const std::size_t shown = m_messages.GetShown().size();
  ASSERT_TRUE(m_view->OnCommand(ID_FRAME_PREVIEWGRID));
  EXPECT_EQ(m_view->GetPreview(), nullptr);
  EXPECT_TRUE(m_view->IsShown());
  ASSERT_EQ(m_messages.GetShown().size(), shown + 1);
  EXPECT_EQ(m_messages.GetShown().back().text, LoadStr(IDS_COMMAND_FAILED));
}

TEST_F(ZubViewPrintTest, WindowsPrintCommandsReachTheViewOrTheFramesRoute) {
  CLabWnd* chart = m_view->AddPageWindow(PAGE_KIND_CHART);
  ASSERT_NE(chart, nullptr);
  Settle();
  // Without a route of the frame the page's command is the view's.
  m_view->GetPage().SendFrameCommand(ID_FRAME_PRINTCHART);
  EXPECT_EQ(m_nJobs, 1);
  std::vector<UINT> routed;
  m_view->SetPageCommandHook([&routed](UINT id) { routed.push_back(id); });
  m_view->GetPage().SendFrameCommand(ID_FRAME_PREVIEWCHART);
  EXPECT_EQ(routed, std::vector<UINT>{ID_FRAME_PREVIEWCHART});
  EXPECT_EQ(m_view->GetPreview(), nullptr);
  m_view->SetPageCommandHook(nullptr);

  // The auto modes by the view's commands, checked as the chart has them.
  TCommandState state;
  static_cast<CLabChart*>(chart)->SetAutoMode(0);
  ASSERT_TRUE(m_view->OnCommand(ID_VIEW_AUTOSCROLL));
  EXPECT_EQ(static_cast<CLabChart*>(chart)->GetAutoMode(), 1);
  ASSERT_TRUE(m_view->OnUpdateCommand(ID_VIEW_AUTOSCROLL, &state));
  EXPECT_TRUE(state.bChecked);
  ASSERT_TRUE(m_view->OnCommand(ID_CHART_AUTOGROW));
  EXPECT_EQ(static_cast<CLabChart*>(chart)->GetAutoMode(), 2);
  ASSERT_TRUE(m_view->OnUpdateCommand(ID_VIEW_AUTOSCROLL, &state));
  EXPECT_FALSE(state.bChecked);
  // Not the view's.
  EXPECT_FALSE(m_view->OnCommand(57600));
  EXPECT_FALSE(m_view->OnUpdateCommand(57600, &state));
}

}  // namespace
