// The curve-choice and curve-fit dialogs in a real frame: opening narrow,
// the models with their degree and exponent, the coefficient panel growing
// and shrinking the dialog, the up-down steps, the automatic and typed
// coefficients, the checks at OK and the modal runs.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>

#include "WxTestSupport.h"
#include "base/MessageService.h"
#include "base/StringTable.h"
#include "base/Utilities.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "data/DataType.h"
#include "fit/FitModel.h"
#include "pages/gui/CurveFitDlg.h"
#include "support/FrameTest.h"

namespace {

// The fixture holds one shown 900 by 700 frame as parent for the dialogs and a live data group
// emptied for each test. Dialogs are locals of the test bodies, so they end before TearDown
// destroys their parent frame. Messages go to m_messages, which keeps their text for the tests to
// compare.
class CurveFitDlgTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    // Must stay first: when the window side cannot start, nothing below may run, and TearDown asks
    // IsWxStarted for the same reason, since GoogleTest calls TearDown after a skipped SetUp too.
    START_WINDOW_SIDE_OR_SKIP();
    datatest::DataTest::SetUp();
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
    theDataManager.GetLiveGroup()->RemoveAll(FALSE);
    m_frame = wxtest::ShowFrame(
        new wxFrame(nullptr, wxID_ANY, "frame", wxDefaultPosition, wxSize(900, 700)), 20);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    wxtest::DestroyFrame(m_frame);
    theDataManager.RemoveAll();
    datatest::DataTest::TearDown();
  }
  // The group takes ownership through the unique_ptr before the symbol is set. The returned
  // pointer is only borrowed and ends with the group's columns, at the latest when TearDown calls
  // RemoveAll.
  CDataItem* Add(const char* symbol) {
    CDataGroup* live = theDataManager.GetLiveGroup();
    auto* item = new CDataItem(live, DT_NUMBER);
    live->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, FALSE);
    return item;
  }
  // The event is handled before this returns, so a test can check the result on the next line.
  // Nothing here asks whether the button is shown or enabled; a test that cares must check that
  // itself.
  static void Click(wxWindow& window, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(window.FindWindow(id));
    window.GetEventHandler()->ProcessEvent(e);
  }
  // The row selected as a click selects it: the list control's own report.
  static void SelectModel(CCurveFitDlg& dlg, int model) {
    // The row index doubles as the model number: row 0 is the proportional model, and the FIT_
    // constants are used as rows. The made-up event below is sent only if the dialog has not taken
    // the model over, so a working toolkit report is not handled twice.
    wxListCtrl* list = dlg.GetModelList();
    list->SetItemState(model, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    wxtest::RunLoop(10);
    if (dlg.GetModel() != model) {  // the toolkit did not report it: as a click would
      wxListEvent e(wxEVT_LIST_ITEM_SELECTED, list->GetId());
      e.m_itemIndex = model;
      e.SetEventObject(list);
      list->GetEventHandler()->ProcessEvent(e);
    }
  }
  // The event starts at the spin button and, being a command event, can travel up to the dialog.
  // The control's own position is not moved, so only the direction carries information.
  static void Spin(CCurveFitDlg& dlg, int row, bool up) {
    wxSpinButton* spin = dlg.GetCoefficientSpin(row);
    wxSpinEvent e(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, spin->GetId());
    e.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(e);
  }
  // A text control keeps its content as its value, so the label would be wrong for it; for a
  // dialog the label is its title.
  static std::string Text(wxWindow* w) {
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return FromWx(t->GetValue());
    return FromWx(w->GetLabel());
  }
  // The dialog is shown modeless so the test body keeps running; the tests still read
  // GetReturnCode after OK or Cancel. Prepare comes before Show, and the loop then lets layout and
  // focus settle before positions are measured.
  void Open(CCurveFitDlg& dlg) {
    dlg.Prepare();
    dlg.Show();
    wxtest::RunLoop(30);
  }

  wxFrame* m_frame = nullptr;
  CScriptedMessages m_messages;
  // Declared after m_messages on purpose: members are built in order and destroyed in reverse, so
  // the scope never outlives the object it points to.
  CMessageServiceScope m_scope{&m_messages};
};

TEST_F(CurveFitDlgTest, OpensNarrowOnProportionalAndOKLeavesTheFitToTheChart) {
  CCurveFitDlg dlg(m_frame);
  Open(dlg);
  EXPECT_EQ(Text(&dlg), "拟合");
  wxListCtrl* list = dlg.GetModelList();
  ASSERT_EQ(list->GetItemCount(), 15);
  EXPECT_EQ(FromWx(list->GetItemText(0, 0)), "正比");
  EXPECT_EQ(FromWx(list->GetItemText(14, 1)), "A*sin(Bx+C)+D");
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
  EXPECT_FALSE(dlg.GetNLabel()->IsShown());
  EXPECT_FALSE(dlg.GetDegreeList()->IsShown());
  EXPECT_FALSE(dlg.GetExponentEdit()->IsShown());
  // Only the list side: the panel is closed and the list side's buttons show.
  EXPECT_FALSE(dlg.GetCoefficientPanel()->IsShown());
  EXPECT_TRUE(dlg.FindWindow(CCurveFitDlg::IDC_OK_LIST)->IsShown());
  EXPECT_TRUE(dlg.FindWindow(CCurveFitDlg::IDC_CANCEL_LIST)->IsShown());
  const wxRect line = dlg.GetBorderLine()->GetRect();
  EXPECT_EQ(dlg.GetClientSize().x, line.x + line.width);
  EXPECT_LT(dlg.GetSize().x, dlg.GetFullSize().x);
  EXPECT_EQ(dlg.GetSize().y, dlg.GetFullSize().y);
  // Nothing of the list side is cut off by the narrow dialog.
  for (int id : {int(CCurveFitDlg::IDC_MODELS), int(CCurveFitDlg::IDC_PANEL_TOGGLE),
                 int(CCurveFitDlg::IDC_OK_LIST), int(CCurveFitDlg::IDC_CANCEL_LIST)}) {
    EXPECT_LE(dlg.FindWindow(id)->GetRect().GetRight(), line.x) << id;
  }

  // With the panel closed, OK hands back the model alone. IsCustomShown stays false, which tells
  // the caller that no typed coefficients are to be used.
  Click(dlg, CCurveFitDlg::IDC_OK_LIST);
  EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
  EXPECT_FALSE(dlg.IsShown());
  EXPECT_EQ(dlg.GetModel(), 0);
  EXPECT_FALSE(dlg.IsCustomShown());
  EXPECT_TRUE(m_messages.GetShown().empty());
}

TEST_F(CurveFitDlgTest, PanelGrowsAndShrinksAndPolynomialDegreeFiveShowsSixRows) {
  CCurveFitDlg dlg(m_frame);
  Open(dlg);
  // Kept to prove at the end that closing the panel returns to exactly this size.
  const wxSize narrow = dlg.GetSize();
  SelectModel(dlg, FIT_POLYNOMIAL);
  EXPECT_EQ(dlg.GetModel(), FIT_POLYNOMIAL);
  EXPECT_TRUE(dlg.GetNLabel()->IsShown());
  EXPECT_EQ(Text(dlg.GetNLabel()), "最高次项：");
  ASSERT_TRUE(dlg.GetDegreeList()->IsShown());
  EXPECT_FALSE(dlg.GetExponentEdit()->IsShown());
  ASSERT_EQ(dlg.GetDegreeList()->GetCount(), 3u);
  EXPECT_EQ(FromWx(dlg.GetDegreeList()->GetStringSelection()), "3");
  EXPECT_EQ(dlg.GetN(), 3.0);

  Click(dlg, CCurveFitDlg::IDC_PANEL_TOGGLE);
  wxtest::RunLoop(20);
  EXPECT_TRUE(dlg.IsCustomShown());
  EXPECT_TRUE(dlg.GetCoefficientPanel()->IsShownOnScreen());
  EXPECT_EQ(dlg.GetSize(), dlg.GetFullSize());
  EXPECT_FALSE(dlg.FindWindow(CCurveFitDlg::IDC_OK_LIST)->IsShown());
  EXPECT_FALSE(dlg.FindWindow(CCurveFitDlg::IDC_CANCEL_LIST)->IsShown());
  EXPECT_EQ(Text(dlg.GetFormula()), "y=A+Bx+Cx^2+Dx^3");
  // Degree 3 has the four coefficients A to D, so rows 0 to 3 show and rows 4 and 5 stay hidden.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dlg.GetCoefficientEdit(i)->IsShown(), i < 4) << i;
  // The panel's controls all lie inside the open dialog.
  const wxSize client = dlg.GetClientSize();
  for (wxWindow* w : {static_cast<wxWindow*>(dlg.GetFormula()), dlg.FindWindow(CCurveFitDlg::IDC_OK_PANEL),
                      dlg.FindWindow(CCurveFitDlg::IDC_CANCEL_PANEL), dlg.FindWindow(CCurveFitDlg::IDC_AUTO)}) {
    // These controls may be children of the panel, where GetPosition would be relative to the
    // panel. Going through screen coordinates gives positions in the dialog's client area.
    const wxRect r(dlg.ScreenToClient(w->GetScreenPosition()), w->GetSize());
    EXPECT_LE(r.GetRight(), client.x);
    EXPECT_LE(r.GetBottom(), client.y);
  }

  // SetSelection changes the list without sending an event, so the choice event is built by hand.
  // Entry 2 is degree 5, which needs all six rows, A to F.
  dlg.GetDegreeList()->SetSelection(2);
  wxCommandEvent choice(wxEVT_CHOICE, CCurveFitDlg::IDC_DEGREE);
  choice.SetEventObject(dlg.GetDegreeList());
  choice.SetInt(2);
  dlg.GetDegreeList()->GetEventHandler()->ProcessEvent(choice);
  EXPECT_EQ(dlg.GetN(), 5.0);
  // The first check ties the dialog to the shared display function, the second fixes the text
  // itself, so a change in either shows up.
  EXPECT_EQ(Text(dlg.GetFormula()), "y=" + GetFitModelDisplay(FIT_POLYNOMIAL, 5));
  EXPECT_EQ(Text(dlg.GetFormula()), "y=A+Bx+Cx^2+Dx^3+Ex^4+Fx^5");
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(dlg.GetCoefficientEdit(i)->IsShown()) << i;
    EXPECT_TRUE(dlg.GetCoefficientSpin(i)->IsShown()) << i;
    EXPECT_EQ(Text(dlg.GetCoefficientLabel(i)), std::string(1, char('A' + i)) + " = ");
  }

  Click(dlg, CCurveFitDlg::IDC_PANEL_TOGGLE);
  wxtest::RunLoop(20);
  EXPECT_FALSE(dlg.IsCustomShown());
  EXPECT_EQ(dlg.GetSize(), narrow);
  EXPECT_TRUE(dlg.FindWindow(CCurveFitDlg::IDC_OK_LIST)->IsShown());
}

TEST_F(CurveFitDlgTest, ExponentInputAndZeroLeavesTheDisplay) {
  CCurveFitDlg dlg(m_frame);
  Open(dlg);
  Click(dlg, CCurveFitDlg::IDC_PANEL_TOGGLE);
  SelectModel(dlg, FIT_POLYNOMIAL);
  wxtest::RunLoop(20);
  // Measured while the polynomial model is chosen, because the next selection hides the degree
  // list and puts the exponent edit in its place.
  const wxPoint degreeAt = dlg.GetDegreeList()->GetPosition();
  SelectModel(dlg, FIT_VARIABLE_POWER);
  wxtest::RunLoop(20);
  EXPECT_EQ(Text(dlg.GetNLabel()), "幂：n = ");
  ASSERT_TRUE(dlg.GetExponentEdit()->IsShown());
  EXPECT_FALSE(dlg.GetDegreeList()->IsShown());
  EXPECT_EQ(dlg.GetN(), 2.0);
  EXPECT_EQ(StringToDouble(Text(dlg.GetExponentEdit())), 2.0);
  // The exponent edit sits where the degree list is.
  EXPECT_EQ(dlg.GetExponentEdit()->GetPosition().x, degreeAt.x);
  EXPECT_EQ(Text(dlg.GetFormula()), "y=Ax^2.");
  EXPECT_EQ(wxWindow::FindFocus(), dlg.GetExponentEdit());

  // SetValue sends a text event, unlike ChangeValue, so the dialog reacts as it does to typing. An
  // exponent of 0 is stored as N but leaves the last formula standing; 1.5 then replaces it.
  dlg.GetExponentEdit()->SetValue("0");
  EXPECT_EQ(dlg.GetN(), 0.0);
  EXPECT_EQ(Text(dlg.GetFormula()), "y=Ax^2.");
  dlg.GetExponentEdit()->SetValue("1.5");
  EXPECT_EQ(Text(dlg.GetFormula()), "y=Ax^1.5");

  // Changing the model puts the exponent back to 2: the 1.5 typed above is gone from the formula
  // and from N at OK. This model has two coefficients, so row 1 shows and row 2 does not.
  SelectModel(dlg, FIT_INVERSE_NTH);
  EXPECT_EQ(Text(dlg.GetFormula()), "y=A/x^2.+B");
  EXPECT_TRUE(dlg.GetCoefficientEdit(1)->IsShown());
  EXPECT_FALSE(dlg.GetCoefficientEdit(2)->IsShown());
  Click(dlg, CCurveFitDlg::IDC_OK_PANEL);
  EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
  EXPECT_EQ(dlg.GetModel(), FIT_INVERSE_NTH);
  EXPECT_EQ(dlg.GetN(), 2.0);  // read back from the exponent edit
}

TEST_F(CurveFitDlgTest, UpDownStepsAndTypedCoefficientsAtOK) {
  CCurveFitDlg dlg(m_frame);
  Open(dlg);
  SelectModel(dlg, FIT_SINE);
  Click(dlg, CCurveFitDlg::IDC_PANEL_TOGGLE);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(dlg.GetCoefficientEdit(i)), "1") << i;
  // ChangeValue sets the text without an event, so only the steps below change what is checked.
  dlg.GetCoefficientEdit(0)->ChangeValue("0.005");
  dlg.GetCoefficientEdit(1)->ChangeValue("250");
  dlg.GetCoefficientEdit(2)->ChangeValue("-5");
  dlg.GetCoefficientEdit(3)->ChangeValue("1");
  Spin(dlg, 0, true);
  Spin(dlg, 1, true);
  Spin(dlg, 2, true);
  Spin(dlg, 3, false);
  // The step is a tenth of the value's leading power of ten: 0.005 moves by 0.0001, 250 by 10, and
  // -5 and 1 by 0.1. Up always adds, so -5 becomes -4.9. The result below 0.01 is written in
  // exponent form, the others with five decimals.
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(0)), "5.10000E-003");
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(1)), "260.00000");
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(2)), "-4.90000");
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(3)), "0.90000");
  EXPECT_EQ(dlg.GetCoefficientSpin(0)->GetMin(), -32767);
  EXPECT_EQ(dlg.GetCoefficientSpin(0)->GetMax(), 32767);

  Click(dlg, CCurveFitDlg::IDC_OK_PANEL);
  EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
  EXPECT_TRUE(dlg.IsCustomShown());
  EXPECT_EQ(dlg.GetModel(), FIT_SINE);
  // Six rows feed the first six entries, shown or not; the last four have no row and stay 0.
  const double expected[10] = {0.0051, 260, -4.9, 0.9, 1, 1, 0, 0, 0, 0};  // hidden rows keep 1
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(dlg.GetCustomCoeffs()[i], expected[i]) << i;
}

// Real clicks on the up-down control: the toolkit's own report reaches the
// step, exactly one step per click in either direction.
TEST_F(CurveFitDlgTest, MouseClicksOnTheUpDownControlStep) {
  CCurveFitDlg dlg(m_frame);
  Open(dlg);
  Click(dlg, CCurveFitDlg::IDC_PANEL_TOGGLE);
  // The simulator clicks at screen positions, so the dialog must be on top and drawn before the
  // pointer moves.
  dlg.Raise();
  wxtest::RunLoop(100);
  wxSpinButton* spin = dlg.GetCoefficientSpin(0);
  const wxRect r(spin->GetScreenPosition(), spin->GetSize());
  // The toolkit draws the two arrows side by side or one above the other.
  const bool sideBySide = r.width > r.height;
  // Each point is the middle of one half. A control 60 wide and 30 high takes up at x + 45 and
  // down at x + 15, both at y + 15.
  const wxPoint upAt = sideBySide ? wxPoint(r.x + r.width * 3 / 4, r.y + r.height / 2)
                                  : wxPoint(r.x + r.width / 2, r.y + r.height / 4);
  const wxPoint downAt = sideBySide ? wxPoint(r.x + r.width / 4, r.y + r.height / 2)
                                    : wxPoint(r.x + r.width / 2, r.y + r.height * 3 / 4);
  wxUIActionSimulator sim;
  sim.MouseMove(upAt);
  wxtest::RunLoop(30);
  sim.MouseClick();
  ASSERT_TRUE(wxtest::WaitFor([&] { return Text(dlg.GetCoefficientEdit(0)) != "1"; }, 2000))
      << "the click did not reach the up-down control";
  // The wait above ends at the first change. This extra time lets a second step from the same
  // click arrive, so the exact comparison would catch it.
  wxtest::RunLoop(50);
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(0)), "1.10000");
  sim.MouseClick();
  ASSERT_TRUE(wxtest::WaitFor([&] { return Text(dlg.GetCoefficientEdit(0)) == "1.20000"; }, 2000))
      << Text(dlg.GetCoefficientEdit(0));
  sim.MouseMove(downAt);
  wxtest::RunLoop(30);
  for (int i = 0; i < 3; ++i) {
    sim.MouseClick();
    wxtest::RunLoop(60);
  }
  // Three steps from 1.2 go through 1.1 and 1.0 to 0.9; the step stays 0.1 because 1.0 still has
  // the leading power 1.
  EXPECT_TRUE(wxtest::WaitFor([&] { return Text(dlg.GetCoefficientEdit(0)) == "0.90000"; }, 2000))
      << Text(dlg.GetCoefficientEdit(0));
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(1)), "1");
}

TEST_F(CurveFitDlgTest, AutoCoefficientsFromTheRowsAndTheFailureText) {
  CDataItem* x = Add("t");
  CDataItem* y = Add("v");
  for (int i = 0; i < 6; ++i) {
    x->AppendValue(i - 1);  // -1 .. 4
    y->AppendValue(0.5 + 0.004 * (i - 1));
  }
  CCurveFitDlg dlg(m_frame);
  // Rows 1 to 5 hold x = 0 to 4 and lie exactly on y = 0.5 + 0.004x, so the fit must give A = 0.5
  // and B = 0.004.
  dlg.SetFitSource(x, y, 1, 5);
  dlg.SetModel(FIT_LINE);
  Open(dlg);
  EXPECT_EQ(dlg.GetModel(), FIT_LINE);
  EXPECT_EQ(dlg.GetModelList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), FIT_LINE);
  Click(dlg, CCurveFitDlg::IDC_PANEL_TOGGLE);
  Click(dlg, CCurveFitDlg::IDC_AUTO);
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(0)), "0.50000");
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(1)), "4.00000E-003");  // below 0.01: exponent form
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(2)), "1");
  // The computed value is checked apart from the edit, whose text is rounded to five decimals.
  EXPECT_NEAR(dlg.GetComputedCoeffs()[1], 0.004, 1e-12);
  EXPECT_TRUE(m_messages.GetShown().empty());

  // The power model over rows 0 .. 1 has one usable row (x = -1 is skipped).
  SelectModel(dlg, FIT_POWER);
  dlg.SetFitSource(x, y, 0, 1);
  Click(dlg, CCurveFitDlg::IDC_AUTO);
  // A failed fit reports once and keeps the dialog open. The first edit reads 1 again, not the
  // line model's 0.50000.
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, LoadStr(403));
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(0)), "1");
  EXPECT_TRUE(dlg.IsShown());

  // A chart's own function is called with the model and N.
  int calls = 0;
  // The function goes before the fit source: rows 0 to 1, which just failed, are still set, yet
  // its values appear.
  dlg.SetCalcFit([&](int model, double n, double* c) {
    ++calls;
    EXPECT_EQ(model, FIT_POWER);
    EXPECT_EQ(n, 0.0);
    c[0] = 3;
    c[1] = -2;
    c[2] = 99;  // beyond the model's rows: not shown
    return TRUE;
  });
  Click(dlg, CCurveFitDlg::IDC_AUTO);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(0)), "3.00000");
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(1)), "-2.00000");
  EXPECT_EQ(Text(dlg.GetCoefficientEdit(2)), "1");
}

TEST_F(CurveFitDlgTest, NoModelChosenKeepsTheDialogOpenAndCancelEnds) {
  CCurveFitDlg dlg(m_frame);
  Open(dlg);
  // A state of 0 under the selected mask takes the selection off row 0, leaving no row chosen. OK
  // must then ask for a model and not close.
  dlg.GetModelList()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
  wxtest::RunLoop(10);
  Click(dlg, CCurveFitDlg::IDC_OK_LIST);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, "请选择你的函数！");
  EXPECT_TRUE(dlg.IsShown());
  Click(dlg, CCurveFitDlg::IDC_CANCEL_LIST);
  EXPECT_EQ(dlg.GetReturnCode(), wxID_CANCEL);
  EXPECT_FALSE(dlg.IsShown());
}

TEST_F(CurveFitDlgTest, ModalRunsEndWithOKAndWithEscape) {
  {
    CCurveFitDlg dlg(m_frame);
    // ShowModal blocks, so the answer is queued first and runs inside the modal loop.
    dlg.CallAfter([&dlg] {
      SelectModel(dlg, FIT_QUADRATIC);
      Click(dlg, CCurveFitDlg::IDC_OK_LIST);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_EQ(dlg.GetModel(), FIT_QUADRATIC);
  }
  {
    CCurveFitDlg dlg(m_frame);
    dlg.CallAfter([&dlg] {
      // A dialog sees Escape in the char hook event, before the focused control gets the key.
      wxKeyEvent key(wxEVT_CHAR_HOOK);
      key.m_keyCode = WXK_ESCAPE;
      key.SetEventObject(&dlg);
      dlg.GetEventHandler()->ProcessEvent(key);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  }
}

TEST_F(CurveFitDlgTest, CurveChoiceListsFullNamesAndMapsBack) {
  CDataItem* a = Add("v1");
  CDataItem* b = Add("v2");
  {
    CFitSelectDlg dlg(m_frame);
    dlg.m_arrItems = {a, b};
    dlg.Prepare();
    dlg.Show();
    wxtest::RunLoop(20);
    EXPECT_EQ(Text(&dlg), "选择栏");
    ASSERT_EQ(dlg.GetList()->GetCount(), 2u);
    EXPECT_EQ(FromWx(dlg.GetList()->GetString(1)), b->GetFullName());
    EXPECT_EQ(dlg.GetList()->GetSelection(), 0);
    dlg.GetList()->SetSelection(1);
    Click(dlg, wxID_OK);
    EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dlg.m_pSelected, b);
  }
  {
    CFitSelectDlg dlg(m_frame);  // nothing to choose: OK does nothing
    dlg.Prepare();
    dlg.Show();
    Click(dlg, wxID_OK);
    EXPECT_TRUE(dlg.IsShown());
    EXPECT_EQ(dlg.m_pSelected, nullptr);
  }
  // One column: no dialog at all.
  EXPECT_EQ(CFitSelectDlg::ChooseCurveIndex({a}, m_frame), 0);
  // An empty list also gives 0, the same result as the first column, so the result cannot tell the
  // two apart.
  EXPECT_EQ(CFitSelectDlg::ChooseCurveIndex({}, m_frame), 0);
  // Two: the modal dialog, answered by the test.
  auto answer = [](int pick) {
    wxTheApp->CallAfter([pick] {
      auto* dlg = dynamic_cast<CFitSelectDlg*>(wxWindow::FindWindowById(CFitSelectDlg::IDD));
      ASSERT_NE(dlg, nullptr);
      if (pick < 0) {
        Click(*dlg, wxID_CANCEL);
        return;
      }
      dlg->GetList()->SetSelection(pick);
      Click(*dlg, wxID_OK);
    });
  };
  answer(1);
  EXPECT_EQ(CFitSelectDlg::ChooseCurveIndex({a, b}, m_frame), 1);
  answer(-1);
  EXPECT_EQ(CFitSelectDlg::ChooseCurveIndex({a, b}, m_frame), -1);
}

}  // namespace
