// The chart's fit dialogs: the curve choice, and the curve-fit dialog
// narrow (model list only) and with its coefficient panel open.
#include <memory>

#include "ScreenCase.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "fit/FitModel.h"
#include "pages/gui/CurveFitDlg.h"

namespace {

// Two recorded columns of the live group and one of a second run.
std::vector<CDataItem*> FitColumns() {
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  live->RemoveAll(FALSE);
  std::vector<CDataItem*> items;
  for (const char* symbol : {"t", IsInterfaceEnglish() ? "Voltage" : "电压", IsInterfaceEnglish() ? "Current" : "电流"}) {
    auto* item = new CDataItem(live, DT_NUMBER);
    live->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, FALSE);
    items.push_back(item);
  }
  for (int i = 0; i < 8; ++i) {
    items[0]->AppendValue(i * 0.5);
    items[1]->AppendValue(1.2 + 0.8 * i * 0.5);
    items[2]->AppendValue(0.05 * i * i);
  }
  return items;
}

const CScreenCaseRegistrar g_fitSelect("fit-select", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  const std::vector<CDataItem*> items = FitColumns();
  auto* dlg = new CFitSelectDlg(frame);
  dlg->m_arrItems = {items[1], items[2]};
  dlg->Prepare();
  return dlg;
});

CCurveFitDlg* MakeFitDialog(wxFrame* frame) {
  LoadFitModelNames();  // the model names follow the interface language
  const std::vector<CDataItem*> items = FitColumns();
  auto* dlg = new CCurveFitDlg(frame);
  dlg->SetFitSource(items[0], items[1], 0, 7);
  dlg->Prepare();
  return dlg;
}

const CScreenCaseRegistrar g_curveFit("curve-fit", wxDefaultSize,
                                      [](wxFrame* frame) -> wxWindow* { return MakeFitDialog(frame); });

// The polynomial of degree 5 with the panel open: all six coefficient rows.
const CScreenCaseRegistrar g_curveFitPanel(
    "curve-fit-panel", wxDefaultSize, [](wxFrame* frame) -> wxWindow* { return MakeFitDialog(frame); },
    [](wxWindow* w) {
      auto* dlg = static_cast<CCurveFitDlg*>(w);
      dlg->GetModelList()->SetItemState(FIT_POLYNOMIAL, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      dlg->OnModelSelected(FIT_POLYNOMIAL);
      dlg->TogglePanel();
      dlg->GetDegreeList()->SetSelection(2);
      dlg->OnDegreeChanged();
      dlg->GetCoefficientEdit(1)->ChangeValue("0.80000");
      dlg->StepCoefficient(0, true);
    });

// The variable power with its exponent and the chart's coefficients.
const CScreenCaseRegistrar g_curveFitExponent(
    "curve-fit-exponent", wxDefaultSize, [](wxFrame* frame) -> wxWindow* { return MakeFitDialog(frame); },
    [](wxWindow* w) {
      auto* dlg = static_cast<CCurveFitDlg*>(w);
      dlg->GetModelList()->SetItemState(FIT_INVERSE_NTH, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      dlg->OnModelSelected(FIT_INVERSE_NTH);
      dlg->TogglePanel();
      dlg->GetExponentEdit()->SetValue("1.5");
    });

}  // namespace
