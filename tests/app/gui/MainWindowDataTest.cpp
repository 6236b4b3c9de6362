// The data dialogs in the real main window, as a teacher meets them: a
// formula column's properties opened while a recording of the simulated
// collector runs (read-only, and the recording goes on computing it); a
// formula that would go round in a circle refused, Cancel leaving the
// column as it was; generate data from the page's table with the empty
// entries of its first use; the formula editor's examples window and its
// English function menu; a rename carried into a formula through a save
// and a reopen.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/statbmp.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectManager.h"
#include "acquisition/SensorTableSupport.h"
#include "app/DocCommandRules.h"
#include "app/GlobalObjects.h"
#include "app/TempDir.h"
#include "app/ZubApp.h"
#include "app/gui/DocumentClasses.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WindowShell.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataDialogRules.h"
#include "data/DataType.h"
#include "data/gui/ColumnPages.h"
#include "data/gui/DataEntryDialogs.h"
#include "data/gui/DataSheets.h"
#include "data/gui/FormulaDialogs.h"
#include "drivers/common/CollectorDrivers.h"
#include "pages/LabWndRules.h"
#include "pages/gui/LabGrid.h"
#include "platform/afx/Format.h"
#include "platform/kernel/LibUsbBackend.h"
#include "platform/sheet/SheetGrid.h"
#include "platform/win/Profile.h"
#include "sim/collector/SimCollector.h"
#include "support/FrameTest.h"
#include "support/MainFrameTest.h"
#include "vantrel_source_dir.h"

namespace {

// Acts on the modal dialogs the program opens, in order, as the user
// does: a timer (it also ticks inside a modal run) that finds the modal
// dialog the next step is for and runs it. A step that opens another modal
// dialog hands the click on with CallAfter, so that it runs in the modal
// loop and not inside the timer.
class CModalSteps : public wxTimer {
 public:
  struct TStep {
    std::function<bool(wxDialog*)> isFor;
    std::function<void(wxDialog*)> act;
  };
  void Push(std::function<bool(wxDialog*)> isFor, std::function<void(wxDialog*)> act) {
    m_steps.push_back({std::move(isFor), std::move(act)});
  }
  int done = 0;
  bool Finished() const { return m_steps.empty(); }
  std::size_t Left() const { return m_steps.size(); }
  void Clear() { m_steps.clear(); }

  void Notify() override {
    if (m_steps.empty() || m_bActing) return;
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(w);
      if (dialog == nullptr || !dialog->IsModal() || !m_steps.front().isFor(dialog)) continue;
      TStep step = std::move(m_steps.front());
      m_steps.pop_front();
      m_bActing = true;
      step.act(dialog);
      m_bActing = false;
      ++done;
      return;
    }
  }

  static void Press(wxWindow* window, int id) {
    wxWindow* button = window->FindWindow(id);
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(button != nullptr ? button : window);
    (button != nullptr ? button : window)->GetEventHandler()->ProcessEvent(press);
  }

 private:
  std::deque<TStep> m_steps;
  bool m_bActing = false;
};

bool IsSheet(wxDialog* d) { return dynamic_cast<CColumnPropertySheet*>(d) != nullptr; }
bool IsExamples(wxDialog* d) { return d->GetId() == IDD_FORMULA_EXAMPLES; }
bool IsCreateData(wxDialog* d) { return dynamic_cast<CDlgCreateData*>(d) != nullptr; }

// The width and height a shipped 24-bit picture has, from its file.
wxSize PictureSize(const std::string& name) {
  wxSize size;
  const std::string path = std::string(VANTREL_SOURCE_DIR) + "/resource/bitmaps/" + name;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    unsigned char header[26] = {};
    if (std::fread(header, 1, sizeof(header), f) == sizeof(header)) {
      auto le32 = [&](int at) {
        return static_cast<int>(header[at] | (header[at + 1] << 8) | (header[at + 2] << 16) |
                                (header[at + 3] << 24));
      };
      size = wxSize(le32(18), le32(22));
    }
    std::fclose(f);
  }
  return size;
}

class MainWindowDataTest : public wxtest::MainFrameTest {
 protected:
  MainWindowDataTest() : MainFrameTest(TSensorTable::Standard) {}
  void SetUp() override {
    MainFrameTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_steps = std::make_unique<CModalSteps>();
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    m_steps.reset();
    MainFrameTest::TearDown();
    UseLanguage(false);
  }

  static CDataGroup* Live() { return theDataManager.GetLiveGroup(); }
  // A formula column of the live group, compiled from the text.
  static CDataItem* AddFormula(const std::string& symbol, const std::string& text) {
    auto* f = new CDataItem(Live(), DT_EXPR);
    Live()->AddItem(std::unique_ptr<CDataItem>(f));
    f->SetSymbol(symbol, FALSE);
    std::string error;
    EXPECT_TRUE(f->GetDataType()->SetExpression(f, text, &error)) << error;
    return f;
  }

  std::unique_ptr<CModalSteps> m_steps;  // made once the toolkit runs
};

// While a recording runs the acquisition worker computes every new row of
// a formula over a sensor: its properties show the formula and both
// decimals read-only, and OK (whatever the controls were made to hold)
// leaves it compiled as it was; the recording goes on, each row of the
// formula twice the sensor's.
TEST_F(MainWindowDataTest, AFormulasPropertiesDuringARecordingAreReadOnlyAndTheRecordingGoesOn) {
  MakeFrame();
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  Plug();
  ASSERT_TRUE(CollectorReady());
  TCollectParam param = theCollectManager.GetCollectParam();
  param.dTimeSpan = 600.0;
  theCollectManager.SetCollectParam(&param);
  CDataItem* sensor = Live()->FindLastItemOfType(DT_SENSOR);
  ASSERT_NE(sensor, nullptr);
  CDataItem* f = AddFormula("F", "2*\"" + sensor->GetSymbol() + "\"");

  ASSERT_TRUE(Menu(ID_ACQ_START));
  ASSERT_TRUE(wxtest::WaitFor([&] { return sensor->GetCount() >= 3; }, 20000));
  m_steps->Start(50);
  for (int i = 0; i < 3; ++i) {
    bool readOnly = false;
    m_steps->Push(IsSheet, [&](wxDialog* d) {
      CDataItemPage* page = static_cast<CColumnPropertySheet*>(d)->GetGeneralPage();
      readOnly = page->GetFormulaPanel()->IsShown() && !page->GetFormulaPanel()->GetFormula()->IsEnabled() &&
                 !page->GetFormulaPanel()->GetDecimals()->IsEnabled() && !page->GetSymbolEdit()->IsEnabled();
      page->GetFormulaPanel()->GetFormula()->ChangeValue("3*\"" + wxString::FromUTF8(sensor->GetSymbol()) + "\"");
      page->GetFormulaPanel()->GetDecimals()->SetSelection(3);
      CModalSteps::Press(d, wxID_OK);
    });
    const int before = sensor->GetCount();
    EXPECT_EQ(ShowItemProperties(f, m_frame), TRUE);
    EXPECT_TRUE(readOnly) << i;
    // The recording goes on.
    ASSERT_TRUE(wxtest::WaitFor([&] { return sensor->GetCount() > before + 2; }, 20000));
  }
  ASSERT_TRUE(Menu(ID_ACQ_STOP));
  ASSERT_TRUE(wxtest::WaitFor([] { return !theCollectManager.IsRunning(); }, 20000));
  wxtest::RunLoop(300);
  EXPECT_TRUE(m_messages.GetShown().empty());
  EXPECT_EQ(f->GetExpression(), "2*\"" + sensor->GetSymbol() + "\"");
  EXPECT_EQ(f->GetDecimals(), -1);
  ASSERT_EQ(f->GetCount(), sensor->GetCount());
  for (int row = 0; row < f->GetCount(); ++row) ASSERT_DOUBLE_EQ(f->GetValue(row), 2 * sensor->GetValue(row)) << row;
}

// A = 1, 2, 3 and F = 2*"A"; on A's sheet the formula "F"+1 and the name
// A2: OK shows the circle message and keeps the sheet, Cancel leaves A a
// number column named A, and F reads it still.
TEST_F(MainWindowDataTest, ACircularFormulaIsRefusedAndCancelLeavesTheColumnAsItWas) {
  MakeFrame();
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  CDataItem* a = Live()->GetItem(0);
  ASSERT_TRUE(a->SetSymbol("A", FALSE));
  a->FillValues(0, 1, 3, 1);
  CDataItem* f = AddFormula("F", "2*\"A\"");
  m_steps->Push(IsSheet, [](wxDialog* d) {
    CDataItemPage* page = static_cast<CColumnPropertySheet*>(d)->GetGeneralPage();
    page->GetTypeList()->SetSelection(DT_EXPR);
    page->OnTypeChanged();
    page->GetSymbolEdit()->SetValue("A2");
    page->GetFormulaPanel()->GetFormula()->SetValue("\"F\"+1");
    CModalSteps::Press(d, wxID_OK);
  });
  m_steps->Push(IsSheet, [](wxDialog* d) { CModalSteps::Press(d, wxID_CANCEL); });
  m_steps->Start(50);
  EXPECT_EQ(ShowItemProperties(a, m_frame), FALSE);
  EXPECT_EQ(m_steps->done, 2);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, FormatString(LoadStr(IDS_FORMULA_CYCLE).c_str(), "F"));
  EXPECT_EQ(a->GetSymbol(), "A");
  EXPECT_EQ(a->GetType(), DT_NUMBER);
  EXPECT_FALSE(a->IsLocked());
  EXPECT_EQ(a->GetValues(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(f->GetExpression(), "2*\"A\"");
  ASSERT_EQ(f->GetSources().size(), 1u);
  EXPECT_EQ(f->GetSources()[0].source, a);
  EXPECT_EQ(f->GetValues(), (std::vector<double>{2, 4, 6}));
}

// U renamed V on its sheet: the formula 2*"U" reads V by its new name, its
// own sheet's OK takes it as it is, and the saved experiment reopens with
// the formula computing from V.
TEST_F(MainWindowDataTest, ARenameOnTheSheetCarriesIntoTheFormulaAndThroughASaveAndReopen) {
  MakeFrame();
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  CDataItem* u = Live()->GetItem(0);
  ASSERT_TRUE(u->SetSymbol("U", FALSE));
  u->FillValues(0, 1, 3, 1);
  CDataItem* f = AddFormula("F", "2*\"U\"");
  m_steps->Push(IsSheet, [](wxDialog* d) {
    static_cast<CColumnPropertySheet*>(d)->GetGeneralPage()->GetSymbolEdit()->SetValue("V");
    CModalSteps::Press(d, wxID_OK);
  });
  wxString shownFormula;
  m_steps->Push(IsSheet, [&](wxDialog* d) {
    shownFormula = static_cast<CColumnPropertySheet*>(d)->GetGeneralPage()->GetFormulaPanel()->GetFormula()->GetValue();
    CModalSteps::Press(d, wxID_OK);
  });
  // Should OK refuse the formula, the sheet stays: cancelled then.
  m_steps->Push(IsSheet, [](wxDialog* d) { CModalSteps::Press(d, wxID_CANCEL); });
  m_steps->Start(50);
  EXPECT_EQ(ShowItemProperties(u, m_frame), TRUE);
  EXPECT_EQ(u->GetSymbol(), "V");
  EXPECT_EQ(ShowItemProperties(f, m_frame), TRUE);
  EXPECT_EQ(m_steps->Left(), 1u);  // OK closed the sheet
  m_steps->Clear();
  EXPECT_EQ(shownFormula, "2*\"V\"");
  EXPECT_TRUE(m_messages.GetShown().empty());
  EXPECT_EQ(f->GetValues(), (std::vector<double>{2, 4, 6}));

  const std::string path = m_dir / "rename.kavo";
  ASSERT_TRUE(m_frame->GetDocument()->OnSaveDocument(path));
  ASSERT_TRUE(m_frame->GetDocument()->OnOpenDocument(path));
  CDataItem* v = Live()->FindItemBySymbol("V");
  f = Live()->FindItemBySymbol("F");
  ASSERT_NE(v, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetExpression(), "2*\"V\"");
  v->GetDataType()->SetValueAt(v, 1, 100);
  EXPECT_EQ(f->GetValue(1), 200);
}

// Generate data from the page's table with the entries as on the dialog's
// first use (all empty): OK names the first empty entry and keeps the
// dialog; after Cancel the column still holds its 5 values and nothing is
// stored in the profile. The constant rule with an empty number likewise.
TEST_F(MainWindowDataTest, GenerateDataWithEmptyEntriesLeavesTheColumnAndTheProfile) {
  MakeFrame();
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  CDataItem* x = Live()->GetItem(0);
  x->FillValues(0, 1, 5, 1);
  CLabGrid* grid = m_frame->GetActiveView()->GetPage().GetActiveGrid(TRUE);
  ASSERT_NE(grid, nullptr);
  const auto& items = grid->GetItems();
  const auto at = std::find(items.begin(), items.end(), x);
  ASSERT_NE(at, items.end());
  const LONG col = static_cast<LONG>(at - items.begin()) + 1;
  CLabGrid::SetRememberedColumn(static_cast<int>(col));
  grid->GetSheet()->Model().SetSelection(TSheetBlock{col, 1, col, 1});
  std::unique_ptr<wxMenu> menu(grid->MakeContextMenu());
  ASSERT_TRUE(menu->FindItem(CLabWnd::ToMenuItemId(ID_GRID_GENERATE))->IsEnabled());

  for (int rule : {CREATE_SEQUENCE, CREATE_CONSTANT}) {
    SCOPED_TRACE(rule);
    m_messages.Clear();
    m_steps->Push(IsCreateData, [rule](wxDialog* d) {
      auto* dlg = static_cast<CDlgCreateData*>(d);
      dlg->GetRule()->SetSelection(rule);
      dlg->OnRuleChanged();
      if (rule == CREATE_CONSTANT) dlg->GetEdit(1)->ChangeValue("3");
      CModalSteps::Press(d, wxID_OK);
    });
    m_steps->Push(IsCreateData, [](wxDialog* d) { CModalSteps::Press(d, wxID_CANCEL); });
    m_steps->Start(50);
    EXPECT_TRUE(grid->ExecuteCommand(ID_GRID_GENERATE));
    EXPECT_TRUE(m_steps->Finished());
    ASSERT_EQ(m_messages.GetShown().size(), 1u);
    const char* named = rule == CREATE_SEQUENCE ? "开始" : "数字";
    EXPECT_EQ(m_messages.GetShown()[0].text, FormatString(LoadStr(IDS_CREATE_NOT_NUMBER).c_str(), named));
    EXPECT_EQ(x->GetValues(), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(GetProfileString("CreateData", "item1", "none"), "none");
    EXPECT_EQ(GetProfileString("CreateData", "item2", "none"), "none");
  }
}

// The formula panel's "示例" opens the examples window with its picture,
// the English twin in the English interface; the English function menu's
// first argument is "Parameter1", selected after the insertion.
TEST_F(MainWindowDataTest, ExamplesWindowShowsItsPictureAndTheEnglishMenuSelectsTheParameter) {
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "en" : "zh");
    RestartIn(english);
    ASSERT_TRUE(Menu(ID_NEW_EMPTY));
    CDataItem* x = Live()->GetItem(0);
    x->FillValues(0, 1, 3, 1);
    CDataItem* f = AddFormula("F", "2*\"" + x->GetSymbol() + "\"");
    const wxSize expected = PictureSize(english ? "bitmap372_en.bmp" : "bitmap372.bmp");
    ASSERT_GT(expected.x, 100);
    wxSize shown;
    long selStart = -1, selEnd = -1;
    wxString inserted;
    m_steps->Push(IsSheet, [](wxDialog* d) {
      CDlgDICalc* panel = static_cast<CColumnPropertySheet*>(d)->GetGeneralPage()->GetFormulaPanel();
      panel->CallAfter([panel] { CModalSteps::Press(panel, CDlgDICalc::IDC_EXAMPLE); });
    });
    m_steps->Push(IsExamples, [&](wxDialog* d) {
      auto* picture = dynamic_cast<wxStaticBitmap*>(d->FindWindow(IDB_FORMULA_EXAMPLES));
      if (picture != nullptr) shown = picture->GetBitmap().GetSize();
      CModalSteps::Press(d, wxID_OK);
    });
    m_steps->Push(IsSheet, [&](wxDialog* d) {
      CDlgDICalc* panel = static_cast<CColumnPropertySheet*>(d)->GetGeneralPage()->GetFormulaPanel();
      wxMenu* menu = panel->GetFunctionMenu();
      for (wxMenuItem* item : menu->GetMenuItems())
        if (item->GetItemLabelText().StartsWith("power(")) panel->OnMenuCommand(item->GetId());
      inserted = panel->GetFormula()->GetValue();
      panel->GetFormula()->GetSelection(&selStart, &selEnd);
      CModalSteps::Press(d, wxID_CANCEL);
    });
    m_steps->Start(50);
    ShowItemProperties(f, m_frame);
    EXPECT_TRUE(m_steps->Finished());
    EXPECT_EQ(shown, expected);
    const wxString argument = english ? "Parameter1" : wxString::FromUTF8("参数1");
    const int at = inserted.Find("power(");
    ASSERT_NE(at, wxNOT_FOUND) << inserted;
    EXPECT_EQ(selStart, at + 6);
    EXPECT_EQ(selEnd - selStart, static_cast<long>(argument.length()));
    EXPECT_EQ(inserted.Mid(static_cast<size_t>(selStart), static_cast<size_t>(selEnd - selStart)), argument);
    m_steps->Stop();
  }
}

}  // namespace
