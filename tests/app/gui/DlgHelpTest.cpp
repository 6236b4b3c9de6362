// The guide window in a real frame: opened beside the main window at its
// right edge, 400 pixels wide, the guide's heading read back from the page,
// closing hides it, a broken guide shows the short page, the private folder
// goes at the next guide and with the window, and the guide file (read-only
// here) is never written. The HTML-window fallback always runs; the web
// view has its own test, skipped where no backend is available and under
// the sanitizers (the web engine's processes are not instrumented).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/button.h>
#include <wx/log.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "WxTestSupport.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "app/NewExperimentRules.h"
#include "app/gui/DlgHelp.h"
#include "support/FrameTest.h"
#include "support/OdtInspect.h"
#include "vantrel_shipped_dir.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANTREL_SANITIZED 1
#else
#define VANTREL_SANITIZED 0
#endif

namespace {

namespace fs = std::filesystem;

const char kHeading[] = "自由落体实验指导";

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t k = 0; k < bytes.size(); k += 3) {
    unsigned v = static_cast<unsigned char>(bytes[k]) << 16;
    if (k + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[k + 1]) << 8;
    if (k + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[k + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += k + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += k + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

std::string GuideArchive() {
  return "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"; type=\"text/html\"\r\n\r\n"
         "--b\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: 8bit\r\n"
         "Content-Location: file:///guide/index.htm\r\n\r\n"
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>"
         "<body><h1>" + std::string(kHeading) + "</h1><img src=\"pic.png\"><p>步骤</p></body></html>\r\n"
         "--b\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Location: file:///guide/pic.png\r\n\r\n"
         + Base64(odttest::MakePng(16, 16)) + "\r\n"
         "--b--\r\n";
}

class DlgHelpTest : public wxtest::FrameTest {
 protected:
  DlgHelpTest() : FrameTest(wxSize(900, 600)) {}
  void SetUp() override {
    FrameTest::SetUp();
    if (IsSkipped()) return;
    std::string dir = (fs::temp_directory_path() / "guide-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    m_dir = dir;
    m_guide = (m_dir / "自由落体.mht").string();
    std::ofstream(m_guide, std::ios::binary) << GuideArchive();
    ::chmod(m_guide.c_str(), 0444);
    m_frame->SetSize(100, 50, 1000, 700);
    wxtest::RunLoop(30);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    DestroyGuideWindow();
    CDlgHelp::ForceHtmlWindow(false);
    FrameTest::TearDown();
    fs::remove_all(m_dir);
  }

  void ExpectBesideTheFrame(CDlgHelp* guide) {
    const wxRect main = m_frame->GetRect();
    const wxRect rect = guide->GetRect();
    EXPECT_EQ(rect.GetWidth(), CDlgHelp::kWidth);
    EXPECT_EQ(rect.GetRight(), main.GetRight());
    EXPECT_EQ(rect.GetTop(), main.GetTop());
    EXPECT_EQ(rect.GetHeight(), main.GetHeight());
  }

  fs::path m_dir;
  std::string m_guide;
};

TEST_F(DlgHelpTest, TheHtmlWindowShowsTheGuideBesideTheMainWindow) {
  CDlgHelp::ForceHtmlWindow(true);
  const auto stamp = fs::last_write_time(m_guide);
  const std::string bytes = GuideArchive();

  EXPECT_FALSE(OpenGuide((m_dir / "missing.mht").string(), m_frame));
  EXPECT_EQ(FindGuideWindow(), nullptr);

  ASSERT_TRUE(OpenGuide(m_guide, m_frame));
  CDlgHelp* guide = FindGuideWindow();
  ASSERT_NE(guide, nullptr);
  EXPECT_FALSE(guide->UsesWebView());
  EXPECT_EQ(guide->GetTitle(), wxString::FromUTF8("实验指导"));
  wxtest::RunLoop(50);
  EXPECT_TRUE(guide->IsShown());
  ExpectBesideTheFrame(guide);
  EXPECT_NE(guide->GetPageText().find(wxString::FromUTF8(kHeading)), wxString::npos)
      << guide->GetPageText().utf8_str().data();
  // The page fills the window.
  EXPECT_EQ(guide->GetHtmlWindow()->GetSize(), guide->GetClientSize());
  const std::string folder = guide->GetArchive().GetFolder();
  EXPECT_TRUE(fs::exists(folder));

  // Closing hides it; the next guide reuses the window.
  guide->Close();
  wxtest::RunLoop(20);
  EXPECT_FALSE(guide->IsShown());
  EXPECT_EQ(FindGuideWindow(), guide);

  // A broken guide: the short page, the earlier folder gone.
  const std::string broken = (m_dir / "broken.mht").string();
  std::ofstream(broken, std::ios::binary) << "Content-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n";
  ASSERT_TRUE(OpenGuide(broken, m_frame));
  EXPECT_EQ(FindGuideWindow(), guide);
  EXPECT_TRUE(guide->IsShown());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_NE(guide->GetPageText().find(wxString::FromUTF8(LoadStr(IDS_GUIDE_BROKEN))), wxString::npos);

  ASSERT_TRUE(OpenGuide(m_guide, m_frame));
  const std::string second = guide->GetArchive().GetFolder();
  EXPECT_TRUE(fs::exists(second));
  DestroyGuideWindow();
  EXPECT_EQ(FindGuideWindow(), nullptr);
  EXPECT_FALSE(fs::exists(second));

  // Read only, never written.
  EXPECT_EQ(fs::last_write_time(m_guide), stamp);
  std::ifstream in(m_guide, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes);
}

// A picture the HTML window cannot read opens no error dialog of the
// toolkit over the guide.
TEST_F(DlgHelpTest, ABrokenPictureLogsNoToolkitError) {
  class CCountLog : public wxLog {
   public:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++m_count; }
    int m_count = 0;
  };
  CDlgHelp::ForceHtmlWindow(true);
  auto* counter = new CCountLog;
  wxLog* previous = wxLog::SetActiveTarget(counter);
  const std::string guide = (m_dir / "bad-picture.mht").string();
  std::string archive = GuideArchive();
  archive.replace(archive.find("iVBOR"), 8, "iVBORw0K");  // the data after the signature stays
  archive.insert(archive.find("iVBORw0K") + 8, "AAAA");
  std::ofstream(guide, std::ios::binary) << archive;
  ASSERT_TRUE(OpenGuide(guide, m_frame));
  wxtest::RunLoop(30);
  wxLog::SetActiveTarget(previous);
  EXPECT_EQ(counter->m_count, 0);
  delete counter;
  EXPECT_NE(FindGuideWindow()->GetPageText().find(wxString::FromUTF8(kHeading)), wxString::npos);
}

// The texts of a page's heading, paragraphs and list items, entities
// decoded and without white space (the window breaks lines where it lays
// them out).
std::vector<std::string> PageTexts(const std::string& html) {
  std::vector<std::string> texts;
  static const std::regex element("<(h1|h2|p|li)>([^<]+)</\\1>");
  for (std::sregex_iterator it(html.begin(), html.end(), element), end; it != end; ++it) {
    std::string text = (*it)[2];
    for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
      for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::strlen(entity), c);
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    if (!text.empty()) texts.push_back(text);
  }
  return texts;
}

std::string Unspaced(const wxString& text) {
  std::string out = text.utf8_str().data();
  std::erase_if(out, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
  return out;
}

// Every guide the build ships, in both languages, reads in the HTML window
// as its page says: they declare their character set as <meta charset>.
TEST_F(DlgHelpTest, EveryShippedGuideReadsInTheHtmlWindow) {
  CDlgHelp::ForceHtmlWindow(true);
  for (const bool english : {false, true}) {
    int guides = 0;
    const fs::path root = TemplateRootPath(VANTREL_SHIPPED_DIR, english ? TRUE : FALSE);
    ASSERT_TRUE(fs::is_directory(root)) << root;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".mht") continue;
      const std::string path = entry.path().string();
      CMhtArchive archive;
      ASSERT_TRUE(archive.Unpack(path)) << path;
      std::ifstream in(archive.GetPagePath(), std::ios::binary);
      const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::vector<std::string> texts = PageTexts(html);
      ASSERT_GE(texts.size(), 5u) << path;

      ASSERT_TRUE(OpenGuide(path, m_frame)) << path;
      const std::string shown = Unspaced(FindGuideWindow()->GetPageText());
      for (const std::string& text : texts) EXPECT_NE(shown.find(text), std::string::npos) << path << ": " << text;
      // Every word within the window's width: lines break in Chinese text
      // too, which has no spaces.
      wxHtmlWindow* window = FindGuideWindow()->GetHtmlWindow();
      const wxHtmlContainerCell* page = window->GetInternalRepresentation();
      ASSERT_NE(page, nullptr);
      int beyond = 0;
      for (wxHtmlTerminalCellsInterator cell(page->GetFirstTerminal(), page->GetLastTerminal()); cell; ++cell)
        if (dynamic_cast<const wxHtmlWordCell*>(*cell) != nullptr)
          beyond += (*cell)->GetAbsPos().x + (*cell)->GetWidth() > window->GetClientSize().x;
      EXPECT_EQ(beyond, 0) << path << ": words past the window's right edge";
      ++guides;
    }
    EXPECT_GT(guides, 0) << root;
  }
}

// Escape and Enter pressed in the guide end the guide, and only the guide:
// not the modal dialog it stands beside (the new-experiment dialog opens
// it), whose Cancel and default OK buttons answer those keys.
TEST_F(DlgHelpTest, EscapeAndEnterEndTheGuideOnly) {
  CDlgHelp::ForceHtmlWindow(true);
  wxDialog modal(m_frame, wxID_ANY, "modal", wxPoint(120, 80), wxSize(300, 160));
  auto* ok = new wxButton(&modal, wxID_OK, "OK", wxPoint(20, 20));
  new wxButton(&modal, wxID_CANCEL, "Cancel", wxPoint(140, 20));
  ok->SetDefault();

  const struct {
    int key;
    const char* name;
  } keys[] = {{WXK_ESCAPE, "Escape"}, {WXK_RETURN, "Enter"}};
  // Opens the guide, gives it the keyboard, presses the key; whether the
  // guide went.
  auto pressInGuide = [&](int key) {
    if (!OpenGuide(m_guide, m_frame)) return false;
    CDlgHelp* guide = FindGuideWindow();
    guide->Raise();
    guide->GetHtmlWindow()->SetFocus();
    wxtest::WaitFor([&] { return wxWindow::FindFocus() == guide->GetHtmlWindow(); }, 2000);
    wxUIActionSimulator().Char(key);
    return wxtest::WaitFor([&] { return !guide->IsShown(); }, 2000);
  };
  std::vector<std::string> beside;
  wxTheApp->CallAfter([&] {
    for (const auto& k : keys) {
      if (!modal.IsModal()) break;
      if (!pressInGuide(k.key)) beside.push_back(std::string(k.name) + ": the guide stayed");
      wxtest::RunLoop(50);
      if (!modal.IsModal()) beside.push_back(std::string(k.name) + ": the modal dialog ended");
    }
    if (modal.IsModal()) modal.EndModal(wxID_ABORT);
  });
  EXPECT_EQ(modal.ShowModal(), wxID_ABORT);
  EXPECT_EQ(beside, std::vector<std::string>{});

  // The main window takes clicks again once the dialog is gone (the guide,
  // made while it ran, keeps no hold on the input).
  auto* button = new wxButton(m_frame, wxID_ANY, "press", wxPoint(20, 20), wxSize(120, 40));
  int pressed = 0;
  button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++pressed; });
  m_frame->Raise();
  wxtest::RunLoop(100);
  wxUIActionSimulator mouse;
  mouse.MouseMove(button->ClientToScreen(wxPoint(60, 20)));
  wxtest::RunLoop(50);
  mouse.MouseClick();
  EXPECT_TRUE(wxtest::WaitFor([&] { return pressed == 1; }, 2000)) << "the main window took no click";

  // With no dialog open beside it.
  for (const auto& k : keys) EXPECT_TRUE(pressInGuide(k.key)) << k.name;
}

TEST_F(DlgHelpTest, TheWebViewShowsTheGuide) {
  if (VANTREL_SANITIZED) GTEST_SKIP() << "the sanitizer builds use the HTML window (CDlgHelp::ForceHtmlWindow)";
  if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
    GTEST_SKIP() << "no web view backend (WebKitGTK) in this toolkit build";
  if (CDlgHelp::IsHtmlWindowForced()) GTEST_SKIP() << "VANTREL_GUIDE_HTMLWINDOW=1 forces the HTML window";
  ASSERT_TRUE(OpenGuide(m_guide, m_frame));
  CDlgHelp* guide = FindGuideWindow();
  ASSERT_NE(guide, nullptr);
  ASSERT_TRUE(guide->UsesWebView());
  ExpectBesideTheFrame(guide);
  ASSERT_TRUE(wxtest::WaitFor([&] { return guide->IsPageLoaded(); }, 20000)) << "the page did not load";
  wxString text;
  wxtest::WaitFor([&] {
    text = guide->GetPageText();
    return text.find(wxString::FromUTF8(kHeading)) != wxString::npos;
  }, 10000);
  EXPECT_NE(text.find(wxString::FromUTF8(kHeading)), wxString::npos) << text.utf8_str().data();
}

TEST(GuideWindowRectTest, RightEdgeOnTheMainWindowsRightEdge) {
  EXPECT_EQ(GuideWindowRect(wxRect(100, 50, 1000, 700)), wxRect(700, 50, 400, 700));
  EXPECT_EQ(GuideWindowRect(wxRect(0, 0, 300, 200)), wxRect(-100, 0, 400, 200));
}

}  // namespace
