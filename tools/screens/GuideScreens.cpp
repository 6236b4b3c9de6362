// The experiment guide window with a shipped guide of its language (the
// first physics template's, as the build wrote it), in the HTML window (a
// web view is drawn by its own engine, not into the picture).
#include <string>

#include "ScreenCase.h"
#include "app/gui/DlgHelp.h"
#include "base/StringTable.h"
#include "vantrel_shipped_dir.h"

namespace {

const CScreenCaseRegistrar g_guide("guide", wxSize(900, 600), [](wxFrame* frame) -> wxWindow* {
  CDlgHelp::ForceHtmlWindow(true);
  auto* guide = new CDlgHelp(frame);
  CDlgHelp::ForceHtmlWindow(false);
  const std::string path = std::string(VANTREL_SHIPPED_DIR) +
                           (IsInterfaceEnglish() ? "/template/Physics/Accelerated motion of a cart.mht"
                                                 : "/实验模板/物理/小车的匀变速直线运动.mht");
  guide->Navigate(path);
  guide->SetSize(CDlgHelp::kWidth, 600);
  return guide;
});

}  // namespace
