// The run-mode dialog (382), shown at start-up when another instance holds
// the single-instance lock: icon 128, the explanation and two buttons, the
// default "脱离硬件工作" (IDOK: work without hardware) and "关闭" (IDCANCEL,
// also the close box and Escape: start-up ends).
#pragma once
#include <wx/dialog.h>

class wxButton;

class CDlgRunMode : public wxDialog {
 public:
  enum { IDD = 382, IDI_ICON = 128 };

  explicit CDlgRunMode(wxWindow* parent);

  wxButton* GetOkButton() const { return m_ok; }

 private:
  wxButton* m_ok = nullptr;
};
