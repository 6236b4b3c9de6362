// The experiment document's commands in the real main frame, sent as the
// menu sends them after the update pass, their dialogs answered through
// their controls while they run modally: the page list of eleven pages
// read from a file, moving between pages, adding (the advised limit, the
// content and position choices, a failed copy), deleting, renaming,
// unlocking and the properties; against sensors on a connected collector
// the sampling sheet's pages, zeroing, calibration and the collected data;
// the replay window and the report with the English interface.
#include <stdlib.h>

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/propdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/TempDir.h"
#include "acquisition/AcquisitionApp.h"
#include "acquisition/Calibration.h"
#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/SensorTableSupport.h"
#include "acquisition/gui/CalibrationDialogs.h"
#include "acquisition/gui/SamplingSheet.h"
#include "acquisition/handlers/ChannelState.h"
#include "app/DocCommandRules.h"
#include "app/WordReport.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "widgets/gui/DataWidgets.h"
#include "app/gui/DlgFileInfo.h"
#include "app/gui/DlgSensors.h"
#include "widgets/gui/GuiText.h"
#include "app/gui/LoginDlg.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/gui/DataManagerDlg.h"
#include "pages/gui/LabPage.h"
#include "pages/gui/LabPageAddDlg.h"
#include "pages/ReplayDlg.h"
#include "pages/gui/PageProperty.h"
#include "pages/gui/ReplayWindow.h"
#include "app/gui/DocumentClasses.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"
#include "support/CollectorStandIn.h"
#include "support/FrameTest.h"

namespace fs = std::filesystem;

namespace {

struct CommandsSensorTable : sensortest::SensorTableTest {
  using sensortest::SensorTableTest::Install;
  void TestBody() override {}
};

// Answers the modal dialogs the commands open, in the order given, as the
// user does: a timer, which also ticks inside a modal run, finds the modal
// dialog shown and runs the next script on it (the script sets controls
// and presses a button). A modal dialog without a script is cancelled and
// counted, so a wrong dialog never hangs the test.
class CDialogAnswers : public wxTimer {
 public:
  using Script = std::function<void(wxDialog&)>;
  void Push(Script script) { m_scripts.push_back(std::move(script)); }
  // The types of the dialogs answered, in order (typeid names).
  std::vector<std::string> answered;
  int nUnexpected = 0;
  std::size_t Pending() const { return m_scripts.size(); }
  void Reset() {
    m_scripts.clear();
    answered.clear();
    nUnexpected = 0;
  }

  void Notify() override {
    wxDialog* dialog = ModalDialog();
    if (dialog == nullptr || m_bBusy) return;
    m_bBusy = true;
    answered.push_back(typeid(*dialog).name());
    if (m_scripts.empty()) {
      ++nUnexpected;
      dialog->EndModal(wxID_CANCEL);
    } else {
      Script script = std::move(m_scripts.front());
      m_scripts.pop_front();
      script(*dialog);
      if (dialog->IsModal()) {
        ++nUnexpected;  // the script left it open
        dialog->EndModal(wxID_CANCEL);
      }
    }
    m_bBusy = false;
  }

 private:
  static wxDialog* ModalDialog() {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(w);
      if (dialog != nullptr && dialog->IsModal()) return dialog;
    }
    return nullptr;
  }
  std::deque<Script> m_scripts;
  bool m_bBusy = false;
};

// A button of a dialog pressed.
void Press(wxDialog& dialog, int id) {
  wxWindow* button = dialog.FindWindow(id);
  wxCommandEvent press(wxEVT_BUTTON, id);
  press.SetEventObject(button != nullptr ? button : &dialog);
  (button != nullptr ? button : static_cast<wxWindow*>(&dialog))->GetEventHandler()->ProcessEvent(press);
}
void Choose(wxDialog& dialog, int radioId) {
  auto* radio = wxDynamicCast(dialog.FindWindow(radioId), wxRadioButton);
  ASSERT_NE(radio, nullptr) << radioId;
  radio->SetValue(true);
  wxCommandEvent event(wxEVT_RADIOBUTTON, radioId);
  event.SetEventObject(radio);
  radio->GetEventHandler()->ProcessEvent(event);
}
void Type(wxDialog& dialog, int editId, const std::string& text) {
  auto* edit = wxDynamicCast(dialog.FindWindow(editId), wxTextCtrl);
  ASSERT_NE(edit, nullptr) << editId;
  edit->SetValue(ToWx(text));
}

class DocCommandsFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    RegisterSerialClasses();
    RegisterWindowClasses();
    CommandsSensorTable::Install(sensortest::MakeTableText(sensortest::StandardOverrides()));
    ASSERT_FALSE(m_tmp.path().empty());
    SetProfilePath((m_dir / "vantrel.ini").string());
    SetMessageService(&m_messages);
    SetAcquisitionApp(&theApp);
    theCollectManager.Reset();
    theCollectManager.Initialize();

    m_frame = new CMainFrame;
    ASSERT_TRUE(m_frame->Create());
    m_frame->SetClientSize(900, 640);
    m_frame->Show();
    Doc().SetFileChooser([this](BOOL bSave, const std::string&) { return bSave ? m_saveAnswer : m_openAnswer; });
    wxtest::RunLoop(30);
    Menu(ID_NEW_EMPTY);
    m_answers = std::make_unique<CDialogAnswers>();
    m_answers->Start(20);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    if (m_answers) {
      m_answers->Stop();
      EXPECT_EQ(m_answers->nUnexpected, 0);
      m_answers.reset();
    }
    theCollectManager.SetCollectingForTest(FALSE);
    if (m_frame != nullptr) {
      Doc().SetModifiedFlag(FALSE);
      m_frame->Destroy();
      m_frame = nullptr;
    }
    wxtest::RunLoop(30);
    theCollectManager.Reset();
    CCollectorStandIn::SetOpen(theCollectManager.GetCollector(), FALSE);
    Detect({0, 0, 0, 0});
    theDataManager.RemoveAll();
    ResetChannelValues();
    SetAcquisitionApp(nullptr);
    SetMessageService(nullptr);
    SetProfilePath("");
    theSensorInfoTable.RemoveAll();
  }

  CZubDoc& Doc() { return *m_frame->GetDocument(); }

  // The command as the menu sends it, after the update pass showed it
  // enabled; FALSE (nothing sent) when it shows disabled.
  BOOL Menu(UINT id) {
    TCommandState state;
    if (!m_frame->RouteUpdateCommand(id, &state) || !state.bEnabled) return FALSE;
    wxCommandEvent event(wxEVT_MENU, static_cast<int>(id));
    event.SetEventObject(m_frame);
    m_frame->GetEventHandler()->ProcessEvent(event);
    wxtest::RunLoop(20);
    return TRUE;
  }
  BOOL Enabled(UINT id) {
    TCommandState state;
    return m_frame->RouteUpdateCommand(id, &state) && state.bEnabled;
  }
  std::vector<std::string> PageNames() {
    std::vector<std::string> names;
    for (int i = 0; i < Doc().GetViewCount(); ++i) names.push_back(Doc().GetView(i)->GetPage().GetPageName());
    return names;
  }
  // `count` pages named "P1", "P2", ..., the first current, the document
  // not modified.
  void MakePages(int count) {
    Doc().ActivatePage(Doc().GetView(0));
    while (Doc().GetViewCount() > count) {
      CZubView* extra = Doc().GetView(Doc().GetViewCount() - 1);
      Doc().RemoveView(extra);
      extra->Destroy();
    }
    while (Doc().GetViewCount() < count) Doc().CreatePageView();
    for (int i = 0; i < count; ++i) Doc().GetView(i)->GetPage().SetPageName("P" + std::to_string(i + 1));
    Doc().SetModifiedFlag(FALSE);
  }
  std::string LastMessage() const {
    return m_messages.GetShown().empty() ? std::string() : m_messages.GetShown().back().text;
  }

  // ---- sensors on a collector that reads as connected
  static void Detect(std::vector<int> types) {
    for (int ch = 0; ch < 4; ++ch)
      theCollectManager.GetCollector().GetState().slots[ch].nType = static_cast<BYTE>(types[ch]);
  }
  void ConnectSensors(std::vector<int> types) {
    Detect(types);
    CCollectorStandIn::SetOpen(theCollectManager.GetCollector(), TRUE);
    theCollectManager.SetAutoIdentify(FALSE);
    for (int type : types)
      if (type != 0) ASSERT_GE(theCollectManager.AddSensor(type), 0) << type;
  }

  // A folder of this run's own: runs side by side must not share one.
  TempDir m_tmp;
  fs::path m_dir{m_tmp.path()};
  CMainFrame* m_frame = nullptr;
  CScriptedMessages m_messages;
  // Made once the toolkit runs (a timer needs it).
  std::unique_ptr<CDialogAnswers> m_answers;
  std::string m_saveAnswer;
  std::string m_openAnswer;
};

TEST_F(DocCommandsFrameTest, ElevenPagesFromAFileListElevenItemsAndTheEleventhIsDisabled) {
  MakePages(11);
  m_saveAnswer = (m_dir / "eleven.kavo").string();
  ASSERT_TRUE(Menu(ID_FILE_SAVE_AS));
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  ASSERT_EQ(Doc().GetViewCount(), 1);
  m_openAnswer = m_saveAnswer;
  ASSERT_TRUE(Menu(ID_FILE_OPEN));
  ASSERT_EQ(Doc().GetViewCount(), 11) << LastMessage();

  // The list is filled as the popup opens, then the update pass.
  wxMenu* list = m_frame->GetShell().GetBars().GetPageMenu();
  ASSERT_NE(list, nullptr);
  wxMenuEvent open(wxEVT_MENU_OPEN, 0, list);
  m_frame->GetEventHandler()->ProcessEvent(open);
  list->UpdateUI(m_frame);
  ASSERT_EQ(list->GetMenuItemCount(), 11u);
  for (size_t i = 0; i < 11; ++i) {
    const wxMenuItem* item = list->FindItemByPosition(i);
    EXPECT_EQ(item->GetId(), static_cast<int>(33034 + i));
    EXPECT_EQ(FromWx(item->GetItemLabelText()), "页" + std::to_string(i + 1) + ":P" + std::to_string(i + 1));
    EXPECT_EQ(item->IsEnabled(), i < 10) << i;
    EXPECT_EQ(item->IsChecked(), i == 0) << i;
  }
  // The list stands last in its popup, after a separator.
  wxMenu* parent = list->GetParent();
  ASSERT_NE(parent, nullptr);
  const size_t n = parent->GetMenuItemCount();
  EXPECT_EQ(parent->FindItemByPosition(n - 1)->GetSubMenu(), list);
  EXPECT_TRUE(parent->FindItemByPosition(n - 2)->IsSeparator());
  EXPECT_FALSE(Menu(33044));

  // Going to, next and previous: the page current, the document modified.
  struct Step {
    UINT id;
    int cur;
  } steps[] = {{33043, 9}, {ID_NEXT_PAGE, 10}, {ID_PREV_PAGE, 9}, {33034, 0}, {33035, 1}};
  for (const Step& s : steps) {
    Doc().SetModifiedFlag(FALSE);
    ASSERT_TRUE(Menu(s.id)) << s.id;
    EXPECT_EQ(Doc().GetCurPageIndex(), s.cur) << s.id;
    EXPECT_EQ(m_frame->GetActiveView(), Doc().GetView(s.cur)) << s.id;
    EXPECT_TRUE(Doc().IsModified()) << s.id;
  }
  ASSERT_TRUE(Menu(33034));
  EXPECT_FALSE(Enabled(ID_PREV_PAGE));
  ASSERT_TRUE(Menu(33043));
  ASSERT_TRUE(Menu(ID_NEXT_PAGE));
  EXPECT_FALSE(Enabled(ID_NEXT_PAGE));

  // Eleven (and ten) pages: adding is advised against, nothing is added.
  m_messages.Clear();
  ASSERT_TRUE(Menu(ID_ADD_PAGE));
  EXPECT_EQ(Doc().GetViewCount(), 11);
  EXPECT_EQ(LastMessage(), FormatString(LoadStr(IDS_PAGE_LIMIT).c_str(), "10"));
  EXPECT_TRUE(m_answers->answered.empty());
}

TEST_F(DocCommandsFrameTest, AddingAPageByContentAndPosition) {
  struct Case {
    const char* name;
    int content;   // radio 1042, 1043 or 1044
    int position;  // radio 1094, 1048 or 1049
    bool cancel;
    std::vector<std::string> pages;  // page names after it
    int cur;
    int grids, charts, meters;  // of the new page
  } cases[] = {
      {"copy before the current", 1, 1, false, {"P1", "新页", "P2", "P3"}, 1, 1, 1, 0},
      {"empty at the end", 0, 0, false, {"P1", "P2", "P3", "新页"}, 3, 0, 0, 0},
      {"counts after the current", 2, 2, false, {"P1", "P2", "新页", "P3"}, 2, 2, 3, 1},
      {"cancelled", 0, 0, true, {"P1", "P2", "P3"}, 1, 0, 0, 0},
  };
  const int contentIds[] = {CLabPageAddDlg::IDC_EMPTY, CLabPageAddDlg::IDC_COPY, CLabPageAddDlg::IDC_CUSTOM};
  const int positionIds[] = {CLabPageAddDlg::IDC_LAST, CLabPageAddDlg::IDC_BEFORE, CLabPageAddDlg::IDC_AFTER};
  for (const Case& c : cases) {
    MakePages(3);
    // The second page current, with one table and one chart.
    CZubView* second = Doc().GetView(1);
    Doc().ActivatePage(second);
    CLabPage& source = second->GetPage();
    source.DestroyAllWindows();
    source.AddGrid(0);
    source.AddChart(1);
    Doc().SetModifiedFlag(FALSE);
    std::string proposed;
    m_answers->Push([&](wxDialog& d) {
      proposed = FromWx(wxDynamicCast(d.FindWindow(CLabPageAddDlg::IDC_NAME), wxTextCtrl)->GetValue());
      if (c.cancel) return Press(d, wxID_CANCEL);
      Type(d, CLabPageAddDlg::IDC_NAME, "新页");
      Choose(d, contentIds[c.content]);
      Choose(d, positionIds[c.position]);
      if (c.content == 2) {
        for (int id : {CLabPageAddDlg::IDC_GRIDS, CLabPageAddDlg::IDC_CHARTS, CLabPageAddDlg::IDC_METERS}) {
          auto* list = wxDynamicCast(d.FindWindow(id), wxChoice);
          list->SetSelection(id == CLabPageAddDlg::IDC_GRIDS ? c.grids : id == CLabPageAddDlg::IDC_CHARTS ? c.charts : c.meters);
        }
      }
      Press(d, wxID_OK);
    });
    ASSERT_TRUE(Menu(ID_ADD_PAGE)) << c.name;
    EXPECT_EQ(m_answers->Pending(), 0u) << c.name;
    EXPECT_EQ(proposed, LoadStr(IDS_NEW_PAGE_NAME)) << c.name;
    EXPECT_EQ(PageNames(), c.pages) << c.name;
    EXPECT_EQ(Doc().GetCurPageIndex(), c.cur) << c.name;
    EXPECT_EQ(Doc().IsModified(), !c.cancel) << c.name;
    if (c.cancel) continue;
    CLabPage& added = Doc().GetView(c.cur)->GetPage();
    EXPECT_EQ(added.GetCount(PAGE_KIND_GRID), c.grids) << c.name;
    EXPECT_EQ(added.GetCount(PAGE_KIND_CHART), c.charts) << c.name;
    EXPECT_EQ(added.GetCount(PAGE_KIND_METER), c.meters) << c.name;
    EXPECT_EQ(added.GetPageName(), "新页") << c.name;
    EXPECT_NE(FromWx(m_frame->GetTitle()).find("新页"), std::string::npos) << c.name;
  }
}

// A copy that fails half-way (windows already in the new page) leaves the
// new page empty, says so, and the document is modified.
TEST_F(DocCommandsFrameTest, AFailedCopyGivesAnEmptyPageAndItsText) {
  MakePages(2);
  CLabPage& source = Doc().GetView(0)->GetPage();
  ASSERT_GT(source.GetCount(PAGE_KIND_CHART) + source.GetCount(PAGE_KIND_GRID), 0);
  Doc().SetPageCopier([](CLabPage& from, CLabPage& to) {
    from.CopyTo(&to);
    to.AddChart(1);
    return FALSE;
  });
  m_answers->Push([](wxDialog& d) {
    Choose(d, CLabPageAddDlg::IDC_COPY);
    Choose(d, CLabPageAddDlg::IDC_AFTER);
    Press(d, wxID_OK);
  });
  m_messages.Clear();
  ASSERT_TRUE(Menu(ID_ADD_PAGE));
  ASSERT_EQ(Doc().GetViewCount(), 3);
  EXPECT_EQ(Doc().GetCurPageIndex(), 1);
  CLabPage& added = Doc().GetView(1)->GetPage();
  for (int kind : {PAGE_KIND_METER, PAGE_KIND_GRID, PAGE_KIND_CHART}) EXPECT_EQ(added.GetCount(kind), 0) << kind;
  EXPECT_EQ(added.GetPageName(), LoadStr(IDS_NEW_PAGE_NAME));
  EXPECT_EQ(LastMessage(), LoadStr(IDS_PAGE_COPY_FAILED));
  EXPECT_TRUE(Doc().IsModified());
}

TEST_F(DocCommandsFrameTest, DeletingAPageMakesItsNeighbourCurrent) {
  struct Case {
    const char* name;
    int pages, cur;
    int answer;
    std::vector<std::string> after;
    int newCur;
    UINT message;
  } cases[] = {
      {"last of three", 3, 2, IDYES, {"P1", "P2"}, 1, IDS_DELETE_PAGE_QUESTION},
      {"first of three", 3, 0, IDYES, {"P2", "P3"}, 0, IDS_DELETE_PAGE_QUESTION},
      {"answered no", 3, 1, IDNO, {"P1", "P2", "P3"}, 1, IDS_DELETE_PAGE_QUESTION},
      {"the only page", 1, 0, IDYES, {"P1"}, 0, IDS_LAST_PAGE},
  };
  for (const Case& c : cases) {
    MakePages(c.pages);
    Doc().ActivatePage(Doc().GetView(c.cur));
    CZubView* neighbour = Doc().GetView(c.newCur + (c.answer == IDYES && c.cur == 0 && c.pages > 1 ? 1 : 0));
    Doc().SetModifiedFlag(FALSE);
    m_messages.Clear();
    m_messages.Answer(c.answer);
    ASSERT_TRUE(Menu(ID_DELETE_PAGE)) << c.name;
    EXPECT_EQ(LastMessage(), LoadStr(c.message)) << c.name;
    EXPECT_EQ(PageNames(), c.after) << c.name;
    EXPECT_EQ(Doc().GetCurPageIndex(), c.newCur) << c.name;
    EXPECT_EQ(m_frame->GetActiveView(), neighbour) << c.name;
    EXPECT_TRUE(neighbour->IsShown()) << c.name;
    EXPECT_EQ(Doc().IsModified(), c.after.size() < static_cast<size_t>(c.pages)) << c.name;
  }
  // Locked or recording: neither adding nor deleting.
  MakePages(2);
  Doc().SetUnlocked(FALSE);
  EXPECT_FALSE(Enabled(ID_DELETE_PAGE));
  EXPECT_FALSE(Enabled(ID_ADD_PAGE));
  Doc().SetUnlocked(TRUE);
  theCollectManager.SetCollectingForTest(TRUE);
  EXPECT_FALSE(Enabled(ID_DELETE_PAGE));
  EXPECT_FALSE(Enabled(ID_ADD_PAGE));
  theCollectManager.SetCollectingForTest(FALSE);
}

TEST_F(DocCommandsFrameTest, RenamingUnlockingAndThePropertiesMarkTheDocument) {
  // Renaming: a new name is stored, shown in the title and marks the
  // document; the same name changes nothing.
  for (const char* name : {"单摆", "单摆"}) {
    const bool changes = Doc().GetView(0)->GetPage().GetPageName() != name;
    Doc().SetModifiedFlag(FALSE);
    m_answers->Push([&](wxDialog& d) {
      Type(d, CPageProperty::IDC_NAME, name);
      Press(d, wxID_OK);
    });
    ASSERT_TRUE(Menu(ID_PAGE_NAME));
    EXPECT_EQ(Doc().GetView(0)->GetPage().GetPageName(), "单摆");
    EXPECT_EQ(Doc().IsModified(), changes);
    EXPECT_NE(FromWx(m_frame->GetTitle()).find("(1:单摆)"), std::string::npos);
  }

  // Properties: OK with a changed text or a new password marks the
  // document; OK without a change and Cancel do not.
  struct Case {
    const char* name;
    const char* experimenter;
    const char* password;  // null: the box left unticked
    int button;
    bool modified;
  } cases[] = {
      {"a text changed", "王芳", nullptr, wxID_OK, true},
      {"nothing changed", "王芳", nullptr, wxID_OK, false},
      {"cancelled", "张三", nullptr, wxID_CANCEL, false},
      {"a password", "王芳", "abc", wxID_OK, true},
  };
  for (const Case& c : cases) {
    Doc().SetModifiedFlag(FALSE);
    m_answers->Push([&](wxDialog& d) {
      auto& info = dynamic_cast<CDlgFileInfo&>(d);
      Type(d, CDlgFileInfo::IDC_EXPERIMENTER, c.experimenter);
      if (c.password != nullptr) {
        info.GetChangePasswordBox()->SetValue(true);
        wxCommandEvent tick(wxEVT_CHECKBOX, CDlgFileInfo::IDC_CHANGE_PASSWORD);
        info.OnChangePassword(tick);
        Type(d, CDlgFileInfo::IDC_PASSWORD, c.password);
        Type(d, CDlgFileInfo::IDC_CONFIRM, c.password);
      }
      Press(d, c.button);
    });
    ASSERT_TRUE(Menu(ID_PROPERTIES)) << c.name;
    EXPECT_EQ(Doc().IsModified(), c.modified) << c.name;
    EXPECT_EQ(Doc().GetFile().GetBlockText(CDocumentFile::BLOCK_EXPERIMENTER), "王芳") << c.name;
  }
  ASSERT_TRUE(Doc().HasPassword());

  // Unlocking: only a locked document with a password; the right password
  // unlocks it.
  EXPECT_FALSE(Enabled(ID_UNLOCK));  // unlocked
  Doc().SetUnlocked(FALSE);
  EXPECT_FALSE(Enabled(ID_PROPERTIES));
  m_answers->Push([](wxDialog& d) {
    Type(d, CLoginDlg::IDC_PASSWORD, "abc");
    Press(d, wxID_OK);
  });
  ASSERT_TRUE(Menu(ID_UNLOCK));
  EXPECT_TRUE(Doc().IsUnlocked());
  ASSERT_TRUE(Doc().SetPassword(""));
  Doc().SetUnlocked(FALSE);
  EXPECT_FALSE(Enabled(ID_UNLOCK));  // locked without a password
  Doc().SetUnlocked(TRUE);
}

TEST_F(DocCommandsFrameTest, TheSamplingSheetOpensOnTheModesPage) {
  struct Case {
    const char* name;
    std::vector<int> sensors;  // types on CH1 to CH4
    int gdmTiming;
    int mode;
    int pages, start;
    int button;
  } cases[] = {
      {"no sensor, fixed frequency", {0, 0, 0, 0}, 0, 0, 2, 0, wxID_OK},
      {"no sensor, manual", {0, 0, 0, 0}, 0, 2, 2, 1, wxID_CANCEL},
      {"a sensor, trigger", {4, 0, 0, 0}, 0, 1, 3, 1, wxID_OK},
      {"a sensor, photogate mode", {4, 0, 0, 0}, 0, 3, 3, 0, wxID_CANCEL},
      {"a photogate", {2, 0, 0, 0}, 0, 3, 1, 0, wxID_CANCEL},
      {"a photogate counting", {2, 0, 0, 0}, 4, 0, 3, 0, wxID_CANCEL},
  };
  for (const Case& c : cases) {
    theCollectManager.Reset();
    theCollectManager.Initialize();
    ConnectSensors(c.sensors);
    theCollectManager.SetGDMTimingMode(c.gdmTiming);
    TCollectParam param = theCollectManager.GetCollectParam();
    param.nMode = c.mode;
    theCollectManager.SetCollectParam(&param);
    ASSERT_EQ(theCollectManager.GetMode(), c.mode) << c.name;
    Doc().SetModifiedFlag(FALSE);
    int pages = -1, start = -1;
    m_answers->Push([&](wxDialog& d) {
      auto& sheet = dynamic_cast<wxPropertySheetDialog&>(d);
      pages = static_cast<int>(sheet.GetBookCtrl()->GetPageCount());
      start = sheet.GetBookCtrl()->GetSelection();
      Press(d, c.button);
    });
    ASSERT_TRUE(Menu(ID_ACQ_SAMPLING)) << c.name;
    EXPECT_EQ(pages, c.pages) << c.name;
    EXPECT_EQ(start, c.start) << c.name;
    EXPECT_EQ(Doc().IsModified(), c.button == wxID_OK) << c.name << " " << LastMessage();
  }
}

TEST_F(DocCommandsFrameTest, SensorsZeroingCalibrationAndCollectedData) {
  // Force (two-point standards) on CH1, pH (one point) on CH2, a type
  // without standards on CH4.
  ConnectSensors({4, 6, 0, 1});
  auto text = [this](UINT id) {
    TCommandState state;
    m_frame->RouteUpdateCommand(id, &state);
    return state.strText;
  };
  EXPECT_EQ(text(33149), "CH1:力");
  EXPECT_EQ(text(33151), "CH3");
  EXPECT_FALSE(Enabled(33151));
  EXPECT_FALSE(Enabled(33152));  // no standards
  EXPECT_TRUE(Enabled(33149));
  EXPECT_TRUE(Enabled(33150));
  struct Cal {
    UINT id;
    std::string dialog;
  } cals[] = {{33149, typeid(CDlgAdjustTwopt).name()}, {33150, typeid(CDlgAdjust).name()}};
  for (const Cal& c : cals) {
    m_answers->Reset();
    m_answers->Push([](wxDialog& d) { Press(d, wxID_CANCEL); });
    ASSERT_TRUE(Menu(c.id)) << c.id;
    EXPECT_EQ(m_answers->answered, std::vector<std::string>{c.dialog}) << c.id;
  }

  // Zeroing: the channels chosen in the list are zeroed, the others not.
  std::vector<CSensor*> sensors = theCollectManager.GetSensors();
  for (CSensor* s : sensors) s->SetZeroOffset(123.0);
  const std::vector<TZeroChannelEntry> entries =
      ListZeroChannels(theCollectManager.GetSensors(), theCollectManager.GetGDMTimingMode());
  ASSERT_GE(entries.size(), 2u);
  const int mask = entries[1].nMask;
  m_answers->Reset();
  m_answers->Push([](wxDialog& d) {
    wxListBox* list = dynamic_cast<CChannelSelDlg&>(d).GetList();
    ASSERT_GE(list->GetCount(), 2u);
    list->SetSelection(1);
    Press(d, wxID_OK);
  });
  ASSERT_TRUE(Menu(ID_ACQ_ZERO));
  EXPECT_EQ(m_answers->answered, std::vector<std::string>{typeid(CChannelSelDlg).name()});
  for (int ch = 0; ch < 4; ++ch) {
    CSensor* s = theCollectManager.GetCollector().GetSlotSensor(ch);
    if (s != nullptr) EXPECT_EQ(s->GetZeroOffset() != 123.0, (mask & (1 << ch)) != 0) << ch;
  }

  // The sensor choice: its end 1115 leads on to the data configuration.
  EXPECT_FALSE(Enabled(ID_CHOOSE_SENSORS) && theCollectManager.GetAutoIdentify());
  m_answers->Reset();
  m_answers->Push([](wxDialog& d) { d.EndModal(1115); });
  m_answers->Push([](wxDialog& d) { Press(d, wxID_CANCEL); });
  ASSERT_TRUE(Menu(ID_CHOOSE_SENSORS));
  EXPECT_EQ(m_answers->answered, (std::vector<std::string>{typeid(CDlgSensors).name(), typeid(CDataManagerDlg).name()}));
  // Auto-identification: a check mark, and the sensor choice off.
  ASSERT_TRUE(Menu(ID_AUTO_IDENTIFY));
  TCommandState check;
  m_frame->RouteUpdateCommand(ID_AUTO_IDENTIFY, &check);
  EXPECT_TRUE(check.bChecked);
  EXPECT_FALSE(Enabled(ID_CHOOSE_SENSORS));
  ASSERT_TRUE(Menu(ID_AUTO_IDENTIFY));

  // Collected data: cleared, then saved as a history group.
  CDataGroup* live = theDataManager.GetLiveGroup();
  EXPECT_FALSE(Enabled(ID_SAVE_COLLECTED));
  EXPECT_FALSE(Enabled(ID_CLEAR_COLLECTED));
  CDataItem* time = live->GetTimeItem();
  ASSERT_NE(time, nullptr);
  for (int row = 0; row < 3; ++row) time->AppendValue(0.1 * row);
  ASSERT_TRUE(live->HasSampledData());
  ASSERT_TRUE(Menu(ID_CLEAR_COLLECTED));
  EXPECT_FALSE(live->HasSampledData());
  EXPECT_FALSE(Enabled(ID_CLEAR_COLLECTED));
  for (int row = 0; row < 3; ++row) time->AppendValue(0.1 * row);
  const int groups = theDataManager.GetGroupCount();
  ASSERT_TRUE(Menu(ID_SAVE_COLLECTED));
  ASSERT_EQ(theDataManager.GetGroupCount(), groups + 1);
  // The rows went into the history group.
  CDataGroup* history = theDataManager.GetGroup(groups);
  int rows = 0;
  for (int i = 0; i < history->GetItemCount(); ++i) rows = std::max(rows, history->GetItem(i)->GetCount());
  EXPECT_EQ(rows, 3);
}

TEST_F(DocCommandsFrameTest, ReplayShowsItsWindowAndTheEnglishInterfaceMakesNoReport) {
  ASSERT_TRUE(Menu(ID_REPLAY));
  auto* window = dynamic_cast<CReplayWindow*>(theReplayDlg.GetWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->GetParent(), m_frame);
  window->Hide();
  ASSERT_TRUE(Menu(ID_REPLAY));
  EXPECT_EQ(theReplayDlg.GetWindow(), window);  // made once, shown again
  EXPECT_TRUE(window->IsShown());
  window->Hide();

  const int wordVersion = g_wordVersion;
  g_wordVersion = -1;
  EXPECT_FALSE(Enabled(ID_REPORT));
  g_wordVersion = 1;
  SetInterfaceEnglish(true);
  EXPECT_TRUE(Menu(ID_REPORT));
  EXPECT_FALSE(Doc().GetReportHolder()->IsOpen());
  EXPECT_TRUE(m_messages.GetShown().empty());
  SetInterfaceEnglish(false);
  g_wordVersion = wordVersion;
}

}  // namespace
