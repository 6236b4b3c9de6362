// The About box: a description at the top (1179), the logo frame (1178,
// 221 × 49 dialog units), the read-only information text (1046), OK and
// "复制信息" (1105), which copies the whole text to the clipboard.
#pragma once
#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

class CAboutDlg : public wxDialog {
 public:
  enum { IDD = 100, IDC_DESCRIPTION = 1179, IDC_LOGO = 1178, IDC_INFO = 1046, IDC_COPY = 1105 };

  // `logoPath` empty: the program folder's resource/bitmaps/logo.bmp.
  explicit CAboutDlg(wxWindow* parent, const std::string& logoPath = std::string());

  wxTextCtrl* GetInfoEdit() const { return m_edit; }
  const wxBitmap& GetLogo() const { return m_logo; }
  wxWindow* GetLogoFrame() const { return m_frame; }
  // Button 1105.
  void OnCopy(wxCommandEvent& event);

 private:
  void OnPaintLogo(wxPaintEvent& event);

  wxBitmap m_logo;
  wxTextCtrl* m_edit = nullptr;
  wxWindow* m_frame = nullptr;
};
