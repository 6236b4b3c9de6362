// A chart's export into the report through the real clipboard: the chart
// puts its picture there, the report reads it back in process as PNG and
// adds it below the results placeholder, after two pictures already pasted.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>

#include <filesystem>
#include <string>

#include "WxTestSupport.h"
#include "app/WordReport.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "app/gui/ReportDesktop.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataType.h"
#include "pages/gui/LabChart.h"
#include "platform/report/OdtDocument.h"
#include "support/LabWindowTest.h"
#include "support/OdtInspect.h"
#include "app/TempDir.h"
#include "vantrel_source_dir.h"

namespace {

// Runs one export from start to finish and then judges it by the saved file. The fixture installs
// a single object as both the desktop and the report source, so the chart's command and the test's
// own pastes reach the same report. The report must be opened before the chart's command runs,
// because the source hands out nothing until then. Afterwards the package is unzipped and its XML
// walked to check the picture's size and its place among the others.
class CNoPage : public ILabPage {
 public:
  void SelectWindow(CLabWnd*) override {}
  void RemoveWindow(CLabWnd* pWnd) override { pWnd->Destroy(); }
  void RecalcLayout() override {}
  void SendFrameCommand(UINT) override {}
  std::string GetDocumentTitle() override { return "Lab1.kavo"; }
  void HighlightGridRow(int) override {}
};

// The document's report as the chart reaches it; the office program is not
// started (only the report's showing would start it).
class CReportSource : public ILabReportSource, public CReportDesktop {
 public:
  ILabReport* GetReport() override { return m_report.IsOpen() ? &m_report : nullptr; }
  BOOL OpenWithDefaultApplication(const std::string&) override { return TRUE; }
  CWordReport m_report;
};

class ReportExportTest : public wxtest::LabWindowTest {
 protected:
  void SetUp() override {
    LabWindowTest::SetUp();
    // A skip raised in the base SetUp returns only from that function, so it has to be checked
    // again here.
    if (IsSkipped()) return;
    UseProfile("report_export_profile.ini");
    UseLiveGroup();
    m_version = g_wordVersion;
    g_wordVersion = 1;
    SetReportDesktop(&m_source);
    SetLabReportSource(&m_source);
    m_frame = wxtest::ShowFrame("chart", wxSize(640, 480));
  }
  void TearDown() override {
    // After a skip m_version is still -1, and going on would write that into the global.
    if (!wxtest::IsWxStarted()) return;
    // Both globals point into this fixture, which is destroyed after TearDown, so they are cleared
    // first.
    SetLabReportSource(nullptr);
    SetReportDesktop(nullptr);
    g_wordVersion = m_version;
    LabWindowTest::TearDown();
  }

  int m_version = -1;
  CReportSource m_source;
  CNoPage m_page;
  CScriptedMessages m_messages;
  // Declared after m_messages so that it is destroyed before the service it points to.
  CMessageServiceScope m_scope{&m_messages};
  TempDir m_dir;
};

TEST_F(ReportExportTest, AChartsExportAddsAThirdPictureAboveTheOthers) {
  const std::string placeholder = LoadStr(IDS_REPORT_PLACEHOLDER);
  const TReportPlace place{"Lab1.kavo", "", m_dir.path(),
                           std::string(VANTREL_SOURCE_DIR) + "/shipped/实验模板/新建/默认实验报告.odt"};
  ASSERT_TRUE(m_source.m_report.EnsureReport(place));
  // Each paste goes directly below the placeholder and pushes earlier pictures down, so this first
  // one ends up lowest.
  ASSERT_TRUE(m_source.m_report.PastePicture(placeholder, odttest::MakePng(40, 30)));
  ASSERT_TRUE(m_source.m_report.PastePicture(placeholder, odttest::MakePng(64, 48)));

  CDataItem* time = AddColumn(DT_TIME, "t", "s", TRUE);
  CDataItem* force = AddColumn(DT_SENSOR, "F", "N", TRUE);
  time->SetValueRange(0, 4);
  force->SetValueRange(-2, 2);
  auto* chart = new CLabChart(0);
  chart->SetOwnerPage(&m_page);
  ASSERT_TRUE(chart->Create(wxRect(0, 0, 640, 480), m_frame, 1000));
  chart->Show();
  chart->RemoveAllItems();
  chart->SetXItem(time);
  chart->ShowYItem(force, TRUE);
  wxtest::RunLoop(30);
  EXPECT_TRUE(chart->ExecuteCommand(ID_CHART_REPORT));
  EXPECT_TRUE(m_messages.GetShown().empty());

  // Read from disk, so the export must already have saved the picture.
  const auto entries = odttest::ReadZip(m_source.m_report.GetPath());
  const odttest::TZipEntry* third = odttest::Find(entries, "Pictures/report-3.png");
  ASSERT_NE(third, nullptr) << "the chart's picture did not reach the report";
  int w = 0, h = 0;
  ASSERT_TRUE(PngSize(third->data, &w, &h));
  // The client size also tells the chart's picture from the pasted 40 x 30 and 64 x 48 ones.
  EXPECT_EQ(w, chart->GetClientSize().x);
  EXPECT_EQ(h, chart->GetClientSize().y);
  const auto content = odttest::ParseXml(odttest::Find(entries, "content.xml")->data);
  ASSERT_TRUE(content->ok);
  const odttest::TNode* text = content->root.Descendant("office:text");
  std::size_t at = 0;
  while (at < text->children.size() && text->children[at]->text != placeholder) ++at;
  // Covers a missing placeholder, where at equals the size, and keeps at + 1 to at + 3 in range:
  // with at = 2, six children are needed.
  ASSERT_LT(at + 3, text->children.size());
  const char* expected[] = {"Pictures/report-3.png", "Pictures/report-2.png", "Pictures/report-1.png"};
  for (int k = 0; k < 3; ++k) {
    const odttest::TNode* image = text->children[at + 1 + k]->Descendant("draw:image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Attribute("xlink:href"), expected[k]);
  }
}

}  // namespace
