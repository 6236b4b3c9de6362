#include "app/gui/DlgRunMode.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "base/StringIds.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiResources.h"
#include "widgets/gui/GuiText.h"

namespace {

// `text` with line breaks so that no line is wider than `width` pixels in
// the window's font. The toolkit's own wrapping breaks only at spaces, and
// Chinese text has none: a line may break after any character, in a run of
// Latin words only at the last space.
wxString WrapToWidth(const wxWindow* window, const wxString& text, int width) {
  wxString out;
  wxString line;
  for (wxUniChar ch : text) {
    if (ch == '\n') {
      out += line + "\n";
      line.clear();
      continue;
    }
    line += ch;
    if (window->GetTextExtent(line).x <= width || line.length() == 1) continue;
    const int space = line.Find(' ', true);
    const bool latin = ch.GetValue() < 0x2E80;
    if (latin && space > 0) {
      out += line.Left(space) + "\n";
      line = line.Mid(space + 1);
    } else {
      // Closing punctuation does not start a line: the character before
      // it goes along.
      const size_t keep = wxString(L"，。、；：！？”）》").Find(ch) != wxNOT_FOUND && line.length() > 2
                              ? line.length() - 2
                              : line.length() - 1;
      out += line.Left(keep) + "\n";
      line = line.Mid(keep);
    }
  }
  return out + line;
}

}  // namespace

CDlgRunMode::CDlgRunMode(wxWindow* parent)
    : wxDialog(parent, IDD, WxStr(IDS_WORK_WITHOUT_HARDWARE)) {
  SetFont(DialogFont());
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  const wxBitmap icon = LoadResourceIcon(IDI_ICON);
  if (icon.IsOk()) body->Add(new wxStaticBitmap(this, wxID_STATIC, icon), 0, wxRIGHT, 12);
  auto* text = new wxStaticText(this, wxID_STATIC,
                                 WrapToWidth(this, WxStr(IDS_RUNMODE_TEXT), DluToPixels(this, 190, 0).x));
  body->Add(text, 1);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  m_ok = new wxButton(this, wxID_OK, WxStr(IDS_WORK_WITHOUT_HARDWARE));
  m_ok->SetDefault();
  buttons->Add(m_ok, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, WxStr(IDS_RUNMODE_CLOSE)));

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(body, 1, wxEXPAND | wxALL, 12);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
  SetEscapeId(wxID_CANCEL);
  m_ok->SetFocus();
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseWith(this, wxID_OK); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseWith(this, wxID_CANCEL); }, wxID_CANCEL);
}
