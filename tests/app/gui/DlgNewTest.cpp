// The new-experiment dialog in a real window over a fixture program folder
// (a template root with three lab types, small template files and a guide
// the user may read but not write): the tabs from "sequence.txt", switching
// tabs re-lists and refreshes the information text and the guide link, the
// guide left untouched, OK only with a template chosen, the tab stored
// whichever button ends it, and the template command through the main
// frame's link.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "WxTestSupport.h"
#include "support/AppStandIns.h"
#include "acquisition/SensorTableSupport.h"
#include "app/FrameLink.h"
#include "app/NewExperimentRules.h"
#include "app/ZubApp.h"
#include "widgets/gui/DataWidgets.h"
#include "app/gui/DlgNew.h"
#include "widgets/gui/FileListCtrl.h"
#include "widgets/gui/GuiText.h"
#include "platform/win/Profile.h"
#include "support/FrameTest.h"
#include "support/TemplateFiles.h"

namespace fs = std::filesystem;
using namespace templatefiles;

namespace {

struct TFileStamp {
  std::string bytes;
  timespec mtime {};
  off_t size = 0;
};

TFileStamp Stamp(const fs::path& path) {
  TFileStamp s;
  std::ifstream in(path, std::ios::binary);
  s.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    s.mtime = st.st_mtim;
    s.size = st.st_size;
  }
  return s;
}

void ExpectSame(const TFileStamp& a, const TFileStamp& b) {
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.mtime.tv_sec, b.mtime.tv_sec);
  EXPECT_EQ(a.mtime.tv_nsec, b.mtime.tv_nsec);
}

class DlgNewTest : public wxtest::FrameTest {
 protected:
  DlgNewTest() : FrameTest(wxSize(800, 600)) {}

  void SetUp() override {
    FrameTest::SetUp();
    if (!wxtest::IsWxStarted()) return;
    theSensorInfoTable.RemoveAll();
    std::istringstream table(sensortest::Utf8File(sensortest::MakeTableText(sensortest::StandardOverrides())));
    theSensorInfoTable.LoadStream(table);
    std::string pattern = (fs::temp_directory_path() / "vantrel-dlgnew-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    SetProfilePath((m_dir / "vantrel.ini").string());
    m_root = m_dir / "实验模板";
    // Two lines name the same folder; the third folder has no templates.
    WriteSequence(m_root, "物理\r\n化学\r\n生物\r\n物理");
    WriteTemplate(m_root / "物理" / "单摆.kavo", {.sensors = {4, 2}, .equipment = "铁架台"});
    WriteTemplate(m_root / "化学" / "滴定.kavo", {.sensors = {6, 0, 0, 0, 4}, .equipment = ""});
    fs::create_directories(m_root / "生物");
    m_guide = m_root / "物理" / "单摆.mht";
    WriteBytes(m_guide, "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<h1>单摆</h1>\r\n");
    // Installed guides are read-only for the user.
    ASSERT_EQ(::chmod(m_guide.c_str(), 0444), 0);
    m_guideBefore = Stamp(m_guide);
    m_opened.clear();
    SetGuideOpener([this](const std::string& path, wxWindow* main) {
      m_opened.push_back(path);
      m_openedBeside = main;
      return TRUE;
    });
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    SetGuideOpener({});
    SetProfilePath("");
    theSensorInfoTable.RemoveAll();
    std::error_code ec;
    fs::permissions(m_guide, fs::perms::owner_all, ec);
    fs::remove_all(m_dir, ec);
    FrameTest::TearDown();
  }

  CDlgNew* Show() {
    auto* dlg = new CDlgNew(m_frame, m_dir.string());
    dlg->Show();
    wxtest::RunLoop(30);
    return dlg;
  }
  static void Close(CDlgNew*& dlg) {
    dlg->Destroy();
    dlg = nullptr;
    wxtest::RunLoop(20);
  }
  static std::vector<std::string> Items(CFileListCtrl* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->GetItemCount(); ++i) items.push_back(FromWx(list->GetItemText(i)));
    return items;
  }
  static void Click(wxWindow* dlg, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    dlg->GetEventHandler()->ProcessEvent(e);
  }

  fs::path m_dir, m_root, m_guide;
  TFileStamp m_guideBefore;
  std::vector<std::string> m_opened;
  wxWindow* m_openedBeside = nullptr;
};

// Only files that read as a template's header are listed: random bytes, an
// empty file and a header cut short are not experiments, and a lab type
// holding only those lists nothing and keeps OK off.
TEST_F(DlgNewTest, FilesThatDoNotReadAsATemplateAreNotListed) {
  const fs::path good = m_root / "物理" / "单摆.kavo";
  std::ifstream in(good, std::ios::binary);
  const std::string header((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(header.size(), 312u);
  std::string noise(4096, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919u + 13u) >> 3);
  for (const fs::path& folder : {m_root / "物理", m_root / "生物"}) {
    WriteBytes(folder / "随机.kavo", noise);
    WriteBytes(folder / "空.kavo", "");
    WriteBytes(folder / "半.kavo", header.substr(0, 200));
  }
  CDlgNew* dlg = Show();
  EXPECT_EQ(Items(dlg->GetList()), std::vector<std::string>{"单摆"});
  dlg->SelectTab(2);
  EXPECT_EQ(dlg->GetList()->GetItemCount(), 0);
  EXPECT_FALSE(dlg->GetOkButton()->IsEnabled());
  Close(dlg);
}

TEST_F(DlgNewTest, SwitchingTabsRelistsAndRefreshesInfoAndLink) {
  CDlgNew* dlg = Show();
  wxNotebook* tabs = dlg->GetTabs();
  ASSERT_EQ(tabs->GetPageCount(), 4u);
  EXPECT_EQ(FromWx(tabs->GetPageText(1)), "化学");
  EXPECT_EQ(tabs->GetSelection(), 0);  // nothing stored: the first tab
  EXPECT_EQ(dlg->GetList()->GetFolder(), (m_root / "物理").string());
  EXPECT_EQ(Items(dlg->GetList()), std::vector<std::string>{"单摆"});
  EXPECT_EQ(dlg->GetTemplateName(), "单摆");
  EXPECT_EQ(dlg->GetInfoText(), "使用传感器：\r\n    力传感器\n    光电门传感器\n");
  EXPECT_EQ(FromWx(dlg->GetInfo()->GetLabel()), "使用传感器：\n    力传感器\n    光电门传感器\n");
  // A readable guide without write permission shows the link.
  EXPECT_TRUE(dlg->GetGuideLink()->IsShown());
  EXPECT_TRUE(dlg->GetOkButton()->IsEnabled());
  EXPECT_EQ(dlg->GetTemplatePath(), (m_root / "物理" / "单摆.kavo").string());

  // The tab strip's own change, as a click on a tab sends it.
  dlg->GetAutoIdentifyBox()->SetValue(true);
  tabs->SetSelection(1);
  wxtest::RunLoop(20);
  EXPECT_EQ(dlg->GetList()->GetFolder(), (m_root / "化学").string());
  EXPECT_EQ(Items(dlg->GetList()), std::vector<std::string>{"滴定"});
  EXPECT_EQ(dlg->GetTemplateName(), "滴定");
  // Only the first four sensor bytes: the force sensor in the fifth is not shown.
  EXPECT_EQ(dlg->GetInfoText(), "使用传感器：\r\n    pH传感器\n");
  EXPECT_FALSE(dlg->GetGuideLink()->IsShown());
  EXPECT_FALSE(dlg->GetAutoIdentifyBox()->GetValue());
  EXPECT_TRUE(dlg->GetOkButton()->IsEnabled());

  // A lab type without templates: an empty list, nothing of the last
  // template on show, and OK off.
  dlg->SelectTab(2);
  EXPECT_EQ(dlg->GetList()->GetItemCount(), 0);
  EXPECT_EQ(dlg->GetInfoText(), "");
  EXPECT_FALSE(dlg->GetGuideLink()->IsShown());
  EXPECT_FALSE(dlg->GetOkButton()->IsEnabled());
  wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
  dlg->OnOK(ok);
  EXPECT_TRUE(dlg->IsShown());  // OK does nothing without a template

  // The fourth tab names the first one's folder again.
  dlg->SelectTab(3);
  EXPECT_EQ(Items(dlg->GetList()), std::vector<std::string>{"单摆"});
  EXPECT_TRUE(dlg->GetGuideLink()->IsShown());
  EXPECT_TRUE(dlg->GetOkButton()->IsEnabled());
  Close(dlg);
  ExpectSame(Stamp(m_guide), m_guideBefore);
}

TEST_F(DlgNewTest, GuideLinkOpensTheGuideBesideTheMainWindowAndLeavesItAlone) {
  CDlgNew* dlg = Show();
  ASSERT_TRUE(dlg->GetGuideLink()->IsShown());
  // A click on the label reaches the dialog as the label's command.
  wxMouseEvent up(wxEVT_LEFT_UP);
  dlg->GetGuideLink()->GetEventHandler()->ProcessEvent(up);
  wxtest::RunLoop(20);
  ASSERT_EQ(m_opened.size(), 1u);
  EXPECT_EQ(m_opened[0], m_guide.string());
  EXPECT_EQ(m_openedBeside, m_frame);
  EXPECT_TRUE(dlg->IsShown());  // the dialog stays open
  ExpectSame(Stamp(m_guide), m_guideBefore);
  // A template without a guide opens nothing.
  dlg->SelectTab(1);
  dlg->OpenGuide();
  EXPECT_EQ(m_opened.size(), 1u);
  Close(dlg);
  ExpectSame(Stamp(m_guide), m_guideBefore);
}

TEST_F(DlgNewTest, StoredLabTypeChosenAndTheShownTabStoredOnEitherButton) {
  WriteProfileString("UI", "NewGuide_Labtype", "化学");
  CDlgNew* dlg = Show();
  EXPECT_EQ(dlg->GetTabs()->GetSelection(), 1);
  EXPECT_EQ(dlg->GetTemplateName(), "滴定");
  dlg->SelectTab(2);
  Click(dlg, wxID_CANCEL);
  EXPECT_EQ(dlg->GetReturnCode(), wxID_CANCEL);
  Close(dlg);
  EXPECT_EQ(GetProfileString("UI", "NewGuide_Labtype"), "生物");

  // Without "sequence.txt": no tabs, the root's own templates, nothing stored.
  fs::remove(m_root / "sequence.txt");
  WriteTemplate(m_root / "空白.kavo", {.sensors = {}, .equipment = ""});
  dlg = Show();
  EXPECT_EQ(dlg->GetTabs()->GetPageCount(), 0u);
  EXPECT_EQ(Items(dlg->GetList()), std::vector<std::string>{"空白"});
  EXPECT_EQ(dlg->GetInfoText(), "使用传感器：\r\n    无\n");
  // The root followed by a separator, then joined with the name.
  EXPECT_EQ(dlg->GetTemplatePath(), m_root.string() + "//空白.kavo");
  Click(dlg, wxID_OK);
  EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
  Close(dlg);
  EXPECT_EQ(GetProfileString("UI", "NewGuide_Labtype", "x"), "");
}

TEST_F(DlgNewTest, ViewButtonsKeepTheChosenTemplate) {
  WriteTemplate(m_root / "物理" / "斜面.kavo", {.sensors = {3}, .equipment = ""});
  CDlgNew* dlg = Show();
  ASSERT_EQ(dlg->GetList()->GetItemCount(), 2);
  dlg->SelectTemplate(1);
  dlg->GetList()->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  const std::string chosen = dlg->GetTemplateName();
  for (int id : {CDlgNew::IDC_VIEW_DETAILS, CDlgNew::IDC_VIEW_LIST, CDlgNew::IDC_VIEW_ICONS}) {
    Click(dlg, id);
    EXPECT_EQ(dlg->GetTemplateName(), chosen);
    EXPECT_EQ(dlg->GetList()->GetSelectedItemCount(), 1);
    const long selected = dlg->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    EXPECT_EQ(FromWx(dlg->GetList()->GetItemText(selected)), chosen);
  }
  EXPECT_TRUE(dlg->GetList()->HasFlag(wxLC_ICON));
  Close(dlg);
}

// The template command: the main frame runs the dialog, OK hands the path
// to the document's template opening.
class Frame : public standin::CMainFrame {
 public:
  BOOL RunNewExperimentDialog(std::string* templatePath) override {
    return ::RunNewExperimentDialog(window, templatePath, programDir);
  }
  wxWindow* window = nullptr;
  std::string programDir;
};

class Document : public standin::CDocument {
 public:
  BOOL IsUnlocked() override { return TRUE; }
  void OpenTemplate(const std::string& path) override { opened.push_back(path); }
  std::vector<std::string> opened;
};

TEST_F(DlgNewTest, TemplateCommandOpensTheChosenTemplate) {
  Frame frame;
  frame.window = m_frame;
  frame.programDir = m_dir.string();
  Document document;
  theApp.SetMainFrame(&frame);
  theApp.SetActiveDocument(&document);
  for (int button : {wxID_CANCEL, wxID_OK}) {
    // The modal run's own loop presses the button.
    wxTheApp->CallAfter([button] {
      for (auto node = wxTopLevelWindows.GetFirst(); node != nullptr; node = node->GetNext())
        if (auto* dlg = dynamic_cast<CDlgNew*>(node->GetData())) {
          dlg->SelectTab(1);
          wxCommandEvent e(wxEVT_BUTTON, button);
          dlg->GetEventHandler()->ProcessEvent(e);
        }
    });
    theApp.OnFileTemplate();
  }
  theApp.SetMainFrame(nullptr);
  theApp.SetActiveDocument(nullptr);
  EXPECT_EQ(document.opened, std::vector<std::string>{(m_root / "化学" / "滴定.kavo").string()});
  EXPECT_EQ(GetProfileString("UI", "NewGuide_Labtype"), "化学");
}

}  // namespace
