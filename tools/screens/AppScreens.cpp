// The shell's small windows: unlock dialog, About box, floating text
// window and number edit.
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <memory>

#include "ScreenCase.h"
#include "app/DocumentLock.h"
#include "app/gui/AboutDlg.h"
#include "app/gui/LoginDlg.h"
#include "vantrel_source_dir.h"
#include "widgets/gui/MiniWnd.h"
#include "widgets/gui/NumberEdit.h"

namespace {

// Refuses every password and ignores SetUnlocked, so the dialog can be shown without a document
// behind it.
class CNoLock : public IDocumentLock {
 public:
  BOOL MatchPassword(const std::string&) override { return FALSE; }
  void SetUnlocked(BOOL) override {}
};
// At namespace scope because the dialog is given its address and outlives the function that
// creates it.
CNoLock g_lock;

const CScreenCaseRegistrar g_login(
    "login", wxDefaultSize, [](wxFrame* frame) -> wxWindow* { return new CLoginDlg(frame, &g_lock); },
    [](wxWindow* w) { static_cast<CLoginDlg*>(w)->GetEdit()->SetValue("secret"); });

const CScreenCaseRegistrar g_about("about", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  // The path is joined by the compiler, so VANTREL_SOURCE_DIR has to be a string literal.
  return new CAboutDlg(frame, VANTREL_SOURCE_DIR "/resource/bitmaps/logo.bmp");
});

// Keeps the object alive after the case returns just its window; a local owner would destroy it at
// the end of the function. A second run replaces it.
std::unique_ptr<CMiniWnd> g_mini;
const CScreenCaseRegistrar g_miniWnd("mini-wnd", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  g_mini = std::make_unique<CMiniWnd>(frame);
  g_mini->SetTitle("积分");
  g_mini->ShowAt(wxPoint(40, 40), "∫ U dt = 1.2345 V·s\nt: 0.500 s .. 3.250 s");
  return g_mini->GetWindow();
});

const CScreenCaseRegistrar g_numberEdit("number-edit", wxSize(220, 60), [](wxFrame* frame) -> wxWindow* {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* edit = new CNumberEdit(frame, wxID_ANY, "-12.5");
  // Stretched in width only, with a 12 pixel border: a client area 220 wide leaves the edit 196.
  sizer->Add(edit, 0, wxEXPAND | wxALL, 12);
  frame->SetSizer(sizer);
  return edit;
});

}  // namespace
