/*
 * Builds the About box's controls, draws the logo in its frame and copies the information text.
 * The constructor loads the bitmap once into m_logo, and each paint scales that bitmap to the
 * frame, so a failed load only leaves the frame white. The copy handler works through the text
 * control's selection.
 */
#include "app/gui/AboutDlg.h"
#include "base/StringIds.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "app/SmallWindowRules.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiResources.h"
#include "widgets/gui/GuiText.h"

CAboutDlg::CAboutDlg(wxWindow* parent, const std::string& logoPath)
    : wxDialog(parent, IDD, WxStr(IDS_ABOUT_CAPTION)) {
  SetFont(DialogFont());
  const std::string path =
      logoPath.empty() ? ResourcePath("resource/bitmaps/logo.bmp") : logoPath;
  std::error_code ec;
  // Testing first avoids the error wxImage logs for a file it cannot open, and the error_code
  // overload keeps the test from throwing.
  if (std::filesystem::exists(path, ec)) {
    wxImage image;
    if (image.LoadFile(ToWx(path), wxBITMAP_TYPE_BMP)) m_logo = wxBitmap(image);
  }

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, IDC_DESCRIPTION, WxStr(IDS_ABOUT_DESCRIPTION)), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  m_frame = new wxWindow(this, IDC_LOGO, wxDefaultPosition, DluToPixels(this, 221, 49));
  // wxAutoBufferedPaintDC needs this style, which also stops the background erase, so OnPaintLogo
  // has to fill the whole area itself.
  m_frame->SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_frame->Bind(wxEVT_PAINT, &CAboutDlg::OnPaintLogo, this);
  top->Add(m_frame, 0, wxALL, 10);
  // The date and time are those of this source file's compilation; a build that does not recompile
  // it leaves them unchanged.
  m_edit = new wxTextCtrl(this, IDC_INFO, ToWx(BuildAboutText(__DATE__, __TIME__)), wxDefaultPosition,
                          wxSize(-1, DluToPixels(this, 0, 70).y),
                          wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
  top->Add(m_edit, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_COPY, WxStr(IDS_ABOUT_COPY)));
  buttons->AddStretchSpacer();
  auto* ok = new wxButton(this, wxID_OK, WxStr(IDS_BUTTON_OK));
  ok->SetDefault();
  buttons->Add(ok);
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, &CAboutDlg::OnCopy, this, IDC_COPY);
}

void CAboutDlg::OnPaintLogo(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(m_frame);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  if (!m_logo.IsOk()) return;  // a missing logo leaves the frame empty
  const wxSize frame = m_frame->GetClientSize();
  const TPixelSize size = FitLogo(frame.x, frame.y, m_logo.GetWidth(), m_logo.GetHeight());
  // wxImage::Scale requires a positive width and height.
  if (size.cx <= 0 || size.cy <= 0) return;
  const wxImage scaled = m_logo.ConvertToImage().Scale(size.cx, size.cy, wxIMAGE_QUALITY_HIGH);
  dc.DrawBitmap(wxBitmap(scaled), 0, 0);
}

void CAboutDlg::OnCopy(wxCommandEvent&) {
  m_edit->SelectAll();
  m_edit->Copy();
  // Copy takes only the selection, hence SelectAll before it; afterwards the selection collapses
  // to the caret at the end.
  const long end = m_edit->GetLastPosition();
  m_edit->SetSelection(end, end);
}
