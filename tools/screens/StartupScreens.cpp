// The start-up dialogs of the shell: the experiment's information, unlocked
// (the box ticked, so the password entries are enabled) and locked, and the
// run-mode dialog of a second instance.
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "ScreenCase.h"
#include "app/gui/DlgFileInfo.h"
#include "app/gui/DlgRunMode.h"

namespace {

CDlgFileInfo* FilledFileInfo(wxFrame* frame, BOOL unlocked) {
  auto* dlg = new CDlgFileInfo(frame, unlocked);
  dlg->m_strName = "单摆的周期与摆长的关系";
  dlg->m_strExperimenter = "李明 王芳";
  dlg->m_strClass = "第一中学 初二(3)班";
  dlg->m_strEquipment = "铁架台、细线、小钢球\n秒表、米尺、温度传感器";
  return dlg;
}

const CScreenCaseRegistrar g_fileInfo(
    "fileinfo", wxDefaultSize, [](wxFrame* frame) -> wxWindow* { return FilledFileInfo(frame, TRUE); },
    [](wxWindow* w) {
      auto* dlg = static_cast<CDlgFileInfo*>(w);
      dlg->GetChangePasswordBox()->SetValue(true);
      wxCommandEvent tick(wxEVT_CHECKBOX, CDlgFileInfo::IDC_CHANGE_PASSWORD);
      dlg->OnChangePassword(tick);
      dlg->GetEdit(CDlgFileInfo::IDC_PASSWORD)->ChangeValue("secret");
      dlg->GetEdit(CDlgFileInfo::IDC_CONFIRM)->ChangeValue("secret");
    });

const CScreenCaseRegistrar g_fileInfoLocked("fileinfo-locked", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  return FilledFileInfo(frame, FALSE);
});

const CScreenCaseRegistrar g_runMode("runmode", wxDefaultSize,
                                     [](wxFrame* frame) -> wxWindow* { return new CDlgRunMode(frame); });

}  // namespace
