// The report holder without a display: the title rule, where the report
// goes, and a whole report from the shipped template (a title with "<&>",
// two pastes with an edit on disk between them, a paste refused while the
// office program's lock file stands), read back with libzip and expat.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/WordReport.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/afx/Format.h"
#include "platform/report/OdtDocument.h"
#include "support/OdtInspect.h"
#include "app/TempDir.h"
#include "vantrel_source_dir.h"

namespace {

const std::string kTemplate = std::string(VANTREL_SOURCE_DIR) + "/shipped/实验模板/新建/默认实验报告.odt";

struct TTitleCase {
  std::string title;
  std::string expected;
};

class ReportTitleTest : public testing::TestWithParam<TTitleCase> {};

TEST_P(ReportTitleTest, DropsAFinalKavoFromSixCharactersOn) {
  EXPECT_EQ(ReportTitle(GetParam().title), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportTitleTest,
                         testing::Values(TTitleCase{"Lab1.kavo", "Lab1"}, TTitleCase{"a.KAVO", "a"},
                                         TTitleCase{".kavo", ".kavo"}, TTitleCase{"Lab1", "Lab1"},
                                         TTitleCase{"x.kavo.kavo", "x.kavo"}, TTitleCase{"<&>.Kavo", "<&>"},
                                         TTitleCase{"自由落体.kavo", "自由落体"}));

TEST(ReportPlaceTest, TheTemplateIsTheOpenDocumentOfString440) {
  EXPECT_EQ(ReportTemplatePath("/opt/v"), "/opt/v/实验模板/新建/默认实验报告.odt");
  EXPECT_EQ(ReportLockPath("/a/b/r.odt"), "/a/b/.~lock.r.odt#");
}

TEST(ReportPlaceTest, FirstWritableFolderNumberedNeverTaken) {
  TempDir dir;
  const std::string docs = dir / "docs";
  ::mkdir(docs.c_str(), 0755);
  const std::string missing = dir / "missing";
  EXPECT_EQ(ChooseReportPath({missing, docs}, "Lab1.kavo"), docs + "/Lab1实验报告.odt");
  WriteFileBytes(docs + "/Lab1实验报告.odt", "x");
  WriteFileBytes(docs + "/.~lock.Lab1实验报告 (2).odt#", "x");  // a lock counts as taken
  EXPECT_EQ(ChooseReportPath({docs}, "Lab1.kavo"), docs + "/Lab1实验报告 (3).odt");
  EXPECT_EQ(ChooseReportPath({missing, dir / "none"}, "Lab1"), "");
  // A separator or a leading dot in the title stays in the one folder.
  EXPECT_EQ(ChooseReportPath({docs}, "../x"), docs + "/_.._x实验报告.odt");
  EXPECT_EQ(ChooseReportPath({docs}, ".kavo"), docs + "/_.kavo实验报告.odt");
}

class CStubDesktop : public IReportDesktop {
 public:
  std::string GetClipboardPicture() override {
    if (m_pictures.empty()) return std::string();
    std::string png = m_pictures.front();
    m_pictures.pop_front();
    return png;
  }
  BOOL OpenWithDefaultApplication(const std::string& path) override {
    m_shown.push_back(path);
    return m_bOpens;
  }
  std::deque<std::string> m_pictures;
  std::vector<std::string> m_shown;
  BOOL m_bOpens = TRUE;  // whether the desktop starts an application
};

class WordReportTest : public testing::Test {
 protected:
  void SetUp() override {
    m_version = g_wordVersion;
    g_wordVersion = 1;
    SetReportDesktop(&m_desktop);
    ::mkdir((m_dir / "exp").c_str(), 0755);
    ::mkdir((m_dir / "docs").c_str(), 0755);
    m_place.title = "<&>.kavo";
    m_place.documentPath = m_dir / "exp/<&>.kavo";
    m_place.documentsDir = m_dir / "docs";
    m_place.templatePath = kTemplate;
  }
  void TearDown() override {
    SetReportDesktop(nullptr);
    g_wordVersion = m_version;
  }

  int m_version = -1;
  TempDir m_dir;
  CStubDesktop m_desktop;
  CScriptedMessages m_messages;
  CMessageServiceScope m_scope{&m_messages};
  TReportPlace m_place;
};

TEST_F(WordReportTest, AWholeReport) {
  CWordReport report;
  ASSERT_TRUE(report.RunReportCommand(m_place));
  const std::string path = m_dir / "exp/<&>实验报告.odt";
  EXPECT_EQ(report.GetPath(), path);
  ASSERT_EQ(m_desktop.m_shown, std::vector<std::string>{path});

  m_desktop.m_pictures.push_back(odttest::MakePng(40, 30));
  EXPECT_TRUE(report.PasteAtPlaceholder(LoadStr(IDS_REPORT_PLACEHOLDER)));

  // The user writes in the office program and saves.
  {
    COdtDocument edited;
    ASSERT_TRUE(edited.Load(path));
    std::string content = edited.GetContent();
    content.insert(content.find("</office:text>"), "<text:p>学生的笔记</text:p>");
    edited.SetEntry("content.xml", content);
    ASSERT_TRUE(edited.Save(path));
  }
  m_desktop.m_pictures.push_back(odttest::MakePng(64, 48));
  EXPECT_TRUE(report.PasteAtPlaceholder(LoadStr(IDS_REPORT_PLACEHOLDER)));

  // Open in the office program: refused, nothing written, the user told.
  const std::string before = ReadFileBytes(path);
  WriteFileBytes(ReportLockPath(path), "lock");
  m_desktop.m_pictures.push_back(odttest::MakePng(8, 8));
  EXPECT_TRUE(report.PasteAtPlaceholder(LoadStr(IDS_REPORT_PLACEHOLDER)));
  EXPECT_EQ(ReadFileBytes(path), before);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, LoadStr(IDS_REPORT_LOCKED));
  std::filesystem::remove(ReportLockPath(path));

  // The report command on an open report shows it again.
  ASSERT_TRUE(report.RunReportCommand(m_place));
  EXPECT_EQ(m_desktop.m_shown.size(), 2u);
  EXPECT_EQ(m_desktop.m_shown.back(), path);

  const std::string bytes = ReadFileBytes(path);
  EXPECT_TRUE(odttest::MimetypeAtFixedOffset(bytes));
  const auto entries = odttest::ReadZip(path);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].name, "mimetype");
  EXPECT_EQ(entries[0].method, ZIP_CM_STORE);
  const auto content = odttest::ParseXml(odttest::Find(entries, "content.xml")->data);
  ASSERT_TRUE(content->ok) << content->error;
  const odttest::TNode* text = content->root.Descendant("office:text");
  ASSERT_NE(text, nullptr);
  std::vector<std::string> texts;
  for (const auto& child : text->children) texts.push_back(child->text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "实验名称：<&>"), texts.end());
  EXPECT_EQ(content->root.text.find("<实验名称>"), std::string::npos);
  EXPECT_EQ(texts.back(), "学生的笔记");

  const auto results = std::find(texts.begin(), texts.end(), LoadStr(IDS_REPORT_PLACEHOLDER));
  ASSERT_NE(results, texts.end());
  const std::size_t at = static_cast<std::size_t>(results - texts.begin());
  ASSERT_LT(at + 2, text->children.size());
  const int sizes[][2] = {{64, 48}, {40, 30}};  // the later paste first
  const auto manifest = odttest::ParseXml(odttest::Find(entries, "META-INF/manifest.xml")->data);
  ASSERT_TRUE(manifest->ok);
  for (int k = 0; k < 2; ++k) {
    const odttest::TNode* image = text->children[at + 1 + k]->Descendant("draw:image");
    ASSERT_NE(image, nullptr);
    const std::string href = image->Attribute("xlink:href");
    const odttest::TZipEntry* picture = odttest::Find(entries, href);
    ASSERT_NE(picture, nullptr) << href;
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(picture->data, &w, &h));
    EXPECT_EQ(w, sizes[k][0]);
    EXPECT_EQ(h, sizes[k][1]);
    bool listed = false;
    for (const auto& entry : manifest->root.children[0]->children)
      listed = listed || entry->Attribute("manifest:full-path") == href;
    EXPECT_TRUE(listed) << href;
  }
  EXPECT_EQ(odttest::Find(entries, "Pictures/report-3.png"), nullptr);
}

TEST_F(WordReportTest, AnUntitledDocumentsReportGoesToTheDocumentsFolderNumbered) {
  m_place.documentPath.clear();
  m_place.title = "无标题";
  WriteFileBytes(m_dir / "docs/无标题实验报告.odt", "someone else's");
  CWordReport report;
  ASSERT_TRUE(report.RunReportCommand(m_place));
  EXPECT_EQ(report.GetPath(), m_dir / "docs/无标题实验报告 (2).odt");
  EXPECT_EQ(ReadFileBytes(m_dir / "docs/无标题实验报告.odt"), "someone else's");
}

TEST_F(WordReportTest, FailuresShow441AndMakeNothing) {
  struct TCase {
    const char* name;
    std::string templatePath, documentsDir;
    int version;
  };
  const TCase cases[] = {
      {"no writable folder", kTemplate, m_dir / "missing", 1},
      {"no template", m_dir / "none.odt", m_dir / "docs", 1},
      {"no office program", kTemplate, m_dir / "docs", -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_messages.Clear();
    g_wordVersion = c.version;
    TReportPlace place = m_place;
    place.documentPath = c.version > 0 && c.templatePath == kTemplate ? m_dir / "missing/x.kavo" : "";
    place.templatePath = c.templatePath;
    place.documentsDir = c.documentsDir;
    CWordReport report;
    EXPECT_FALSE(report.RunReportCommand(place));
    EXPECT_FALSE(report.IsOpen());
    ASSERT_EQ(m_messages.GetShown().size(), 1u);
    EXPECT_EQ(m_messages.GetShown()[0].text, LoadStr(IDS_REPORT_OPEN_FAILED));
    EXPECT_TRUE(std::filesystem::is_empty(m_dir / "docs"));
    EXPECT_TRUE(m_desktop.m_shown.empty());
  }
}

// The report is written but nothing opens it (the desktop lists an
// application it cannot start): the user is told where the report is.
TEST_F(WordReportTest, AReportNothingOpensIsToldWithItsFile) {
  m_desktop.m_bOpens = FALSE;
  CWordReport report;
  ASSERT_TRUE(report.RunReportCommand(m_place));
  const std::string path = m_dir / "exp/<&>实验报告.odt";
  EXPECT_EQ(m_desktop.m_shown, std::vector<std::string>{path});
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, FormatString(LoadStr(IDS_REPORT_NOT_OPENED).c_str(), path.c_str()));
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  // Opened: nothing to say.
  m_messages.Clear();
  m_desktop.m_bOpens = TRUE;
  ASSERT_TRUE(report.RunReportCommand(m_place));
  EXPECT_TRUE(m_messages.GetShown().empty());
}

// The experiment's folder cannot be written: the report goes to the
// documents folder, and the user is told where.
TEST_F(WordReportTest, AReportThatCannotGoBesideTheExperimentSaysWhereItWent) {
  m_place.documentPath = m_dir / "gone/<&>.kavo";  // a folder no longer there
  CWordReport report;
  ASSERT_TRUE(report.RunReportCommand(m_place));
  const std::string path = m_dir / "docs/<&>实验报告.odt";
  EXPECT_EQ(report.GetPath(), path);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, FormatString(LoadStr(IDS_REPORT_ELSEWHERE).c_str(), path.c_str()));
  EXPECT_EQ(m_desktop.m_shown, std::vector<std::string>{path});
  // An untitled experiment has no folder of its own: nothing to say.
  m_messages.Clear();
  m_place.documentPath.clear();
  m_place.title = "无标题";
  CWordReport untitled;
  ASSERT_TRUE(untitled.RunReportCommand(m_place));
  EXPECT_TRUE(m_messages.GetShown().empty());
}

// An experiment saved under a name of 248 to 255 bytes gets its report: the
// report's name (the title and "实验报告") is cut to what the folder takes.
TEST_F(WordReportTest, AnExperimentOfALongNameGetsItsReport) {
  m_place.title = std::string(250, 'n') + ".kavo";
  m_place.documentPath = m_dir / ("exp/" + m_place.title);
  CWordReport report;
  ASSERT_TRUE(report.RunReportCommand(m_place)) << (m_messages.GetShown().empty() ? "" : m_messages.GetShown()[0].text);
  EXPECT_TRUE(m_messages.GetShown().empty());
  const std::string name = std::filesystem::path(report.GetPath()).filename().string();
  EXPECT_LE(name.size(), 255u);
  EXPECT_EQ(name.rfind(std::string(200, 'n'), 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".odt");
  // A second report of the same name is numbered, and fits too.
  CWordReport second;
  ASSERT_TRUE(second.RunReportCommand(m_place));
  EXPECT_NE(second.GetPath(), report.GetPath());
  EXPECT_LE(std::filesystem::path(second.GetPath()).filename().string().size(), 255u);
}

TEST_F(WordReportTest, TheEnglishInterfaceMakesNoReport) {
  SetInterfaceEnglish(true);
  CWordReport report;
  EXPECT_FALSE(report.RunReportCommand(m_place));
  SetInterfaceEnglish(false);
  EXPECT_FALSE(report.IsOpen());
  EXPECT_TRUE(m_messages.GetShown().empty());
  EXPECT_TRUE(std::filesystem::is_empty(m_dir / "exp"));
}

TEST_F(WordReportTest, APasteWithoutReportOrPictureWritesNothing) {
  CWordReport report;
  EXPECT_TRUE(report.PasteAtPlaceholder(LoadStr(IDS_REPORT_PLACEHOLDER)));
  ASSERT_TRUE(report.RunReportCommand(m_place));
  const std::string before = ReadFileBytes(report.GetPath());
  EXPECT_TRUE(report.PasteAtPlaceholder(LoadStr(IDS_REPORT_PLACEHOLDER)));  // empty clipboard
  EXPECT_EQ(ReadFileBytes(report.GetPath()), before);
  EXPECT_TRUE(m_messages.GetShown().empty());
  // A report the user deleted is made anew by the next command.
  std::filesystem::remove(report.GetPath());
  EXPECT_FALSE(report.IsOpen());
  ASSERT_TRUE(report.RunReportCommand(m_place));
  EXPECT_TRUE(report.IsOpen());
}

}  // namespace

namespace {

// The desktop's default application, from a desktop of our own (XDG
// folders of the test), in a fresh process so GIO reads them anew.
int FindInstallationUnder(const std::string& root, bool withDefault) {
  const std::string data = root + "/data", config = root + "/config";
  std::filesystem::create_directories(data + "/applications");
  std::filesystem::create_directories(config);
  WriteFileBytes(data + "/applications/vantrel-test-writer.desktop",
                 "[Desktop Entry]\nType=Application\nName=Writer\nExec=true %f\n"
                 "MimeType=application/vnd.oasis.opendocument.text;\n");
  if (withDefault)
    WriteFileBytes(config + "/mimeapps.list",
                   "[Default Applications]\napplication/vnd.oasis.opendocument.text=vantrel-test-writer.desktop\n");
  else
    std::filesystem::remove(data + "/applications/vantrel-test-writer.desktop");
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (root + "/none").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("XDG_CONFIG_DIRS", (root + "/none").c_str(), 1);
  int version = 0;
  const BOOL found = FindWordInstallation(&version);
  // Asked once: a desktop changed afterwards is not read again.
  std::filesystem::remove_all(data);
  int again = 0;
  const BOOL second = FindWordInstallation(&again);
  if (second != found || again != version) return 3;
  return found && version > 0 ? 1 : (!found && version == -1 ? 2 : 4);
}

TEST(FindWordInstallationDeathTest, ADefaultApplicationForOpenDocumentTexts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  EXPECT_EXIT(std::exit(FindInstallationUnder(dir.path() + "/a", true)), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(std::exit(FindInstallationUnder(dir.path() + "/b", false)), testing::ExitedWithCode(2), "");
}

}  // namespace
