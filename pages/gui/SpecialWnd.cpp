/*
 * Supplies what the special-experiment windows have in common: a white centred panel, a key
 * filter, and a picture of the window saved through a replaceable file dialog. A save runs from
 * SavePicture through the dialog to SavePictureTo, which has DrawPicture paint the window into a
 * bitmap by way of the virtual DrawContent. A derived window adds its own drawing by overriding
 * DrawContent. The functions at the end choose the window class by sensor code, create it on a
 * page, centre it and show it.
 */
#include "pages/gui/SpecialWnd.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/SensorCodes.h"
#include "pages/LabWndRules.h"
#include "pages/gui/DoubleSlitWnd.h"
#include "pages/gui/GeigerWnd.h"
#include "pages/gui/SpirometerWnd.h"
#include "pages/special/SpecialRules.h"
#include "platform/win/ProgramDir.h"
#include "widgets/gui/GuiText.h"

namespace {

BOOL RunFileDialog(wxWindow* parent, const std::string& folder, const std::string& name,
                   const std::string& filter, std::string* path) {
  // No wxFD_CHANGE_DIR: the process keeps its working folder.
  wxFileDialog dialog(parent, WxStr(IDS_SPEC_SAVE_PICTURE), ToWx(folder), ToWx(name), ToWx(filter),
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return FALSE;
  *path = FromWx(dialog.GetPath());
  return TRUE;
}

// Holds the dialog function in a local static, made on first use and shared by all special
// windows. The reference returned lets SetSaveDialog replace it.
CDlgSpecBase::SaveDialogFn& SaveDialog() {
  static CDlgSpecBase::SaveDialogFn fn = &RunFileDialog;
  return fn;
}

}  // namespace

// An empty function restores the real file dialog, so SavePicture has a callable one after either
// kind of call.
void CDlgSpecBase::SetSaveDialog(SaveDialogFn fn) { SaveDialog() = fn ? std::move(fn) : SaveDialogFn(&RunFileDialog); }

BOOL CDlgSpecBase::CreateBase(wxWindow* parent, const wxSize& size) {
  if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxNO_BORDER))
    return FALSE;
  SetBackgroundColour(*wxWHITE);
  Bind(wxEVT_CHAR_HOOK, &CDlgSpecBase::OnCharHook, this);
  return TRUE;
}

// Reaches just the children that exist at the time of the call, so a window calls it after making
// the controls it wants whitened.
void CDlgSpecBase::WhitenChildren() {
  for (wxWindow* child : GetChildren()) {
    // The theme draws a set radio button or check box by filling its
    // indicator; a background of their own would paint over that fill and
    // leave the set mark white on white. They lie on this white window.
    if (dynamic_cast<wxCheckBox*>(child) != nullptr || dynamic_cast<wxRadioButton*>(child) != nullptr)
      continue;
    child->SetBackgroundColour(*wxWHITE);
  }
}

void CDlgSpecBase::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // Neither closes the hosted window.
  if (key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) return;
  // Other keys must be skipped, or the focused control would not get them.
  event.Skip();
}

void CDlgSpecBase::PlaceWindow(wxWindow* pParent, int, int) {
  if (pParent == nullptr) return;
  const wxSize client = pParent->GetClientSize();
  const wxSize size = GetSize();
  // A 640 by 400 window in an 800 by 600 page lands at (80, 100). In a page smaller than the
  // window the position goes negative, cutting off both sides about equally.
  SetPosition(wxPoint((client.x - size.x) / 2, (client.y - size.y) / 2));
}

// Repaints each shown child from its label, value and state, at its own rectangle. Child
// rectangles are relative to this panel, so they serve unchanged as picture coordinates. A child
// of a class not tested here is passed over; a window with such a child draws it in its
// DrawContent.
void CDlgSpecBase::DrawChildren(wxDC& dc) {
  dc.SetFont(GetFont());
  dc.SetTextForeground(*wxBLACK);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  for (wxWindow* child : GetChildren()) {
    if (!child->IsShown()) continue;
    const wxRect r = child->GetRect();
    dc.SetFont(child->GetFont());
    if (auto* text = dynamic_cast<wxStaticText*>(child)) {
      dc.DrawText(text->GetLabel(), r.x, r.y);
    } else if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(child)) {
      const wxBitmap b = bitmap->GetBitmap();
      if (b.IsOk()) dc.DrawBitmap(b, r.x, r.y);
    } else if (auto* edit = dynamic_cast<wxTextCtrl*>(child)) {
      dc.SetPen(*wxGREY_PEN);
      dc.SetBrush(*wxWHITE_BRUSH);
      dc.DrawRectangle(r);
      const wxSize t = dc.GetTextExtent(edit->GetValue());
      // The text starts 4 pixels in from the frame and is centred in height: an edit 24 high with
      // text 16 high puts it 4 below the top.
      dc.DrawText(edit->GetValue(), r.x + 4, r.y + (r.height - t.y) / 2);
    } else if (auto* button = dynamic_cast<wxButton*>(child)) {
      dc.SetPen(*wxGREY_PEN);
      dc.SetBrush(wxBrush(wxColour(240, 240, 240)));
      dc.DrawRoundedRectangle(r, 3);
      const wxSize t = dc.GetTextExtent(button->GetLabel());
      dc.SetTextForeground(button->IsEnabled() ? *wxBLACK : wxColour(150, 150, 150));
      dc.DrawText(button->GetLabel(), r.x + (r.width - t.x) / 2, r.y + (r.height - t.y) / 2);
      // Back to black, since a disabled button's grey would otherwise colour the texts of the
      // children after it.
      dc.SetTextForeground(*wxBLACK);
    } else if (auto* box = dynamic_cast<wxCheckBox*>(child)) {
      // The mark is a 12 pixel square centred in height: a box at y 20 with height 20 gets its
      // square at y 24. The label follows 5 pixels to the right of it.
      const int s = 12, y = r.y + (r.height - s) / 2;
      dc.SetPen(*wxBLACK_PEN);
      dc.SetBrush(*wxWHITE_BRUSH);
      dc.DrawRectangle(r.x, y, s, s);
      if (box->GetValue()) {
        dc.DrawLine(r.x + 2, y + 6, r.x + 5, y + 9);
        dc.DrawLine(r.x + 5, y + 9, r.x + 10, y + 2);
      }
      const wxSize t = dc.GetTextExtent(box->GetLabel());
      dc.DrawText(box->GetLabel(), r.x + s + 5, r.y + (r.height - t.y) / 2);
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(child)) {
      const int s = 12, y = r.y + (r.height - s) / 2;
      dc.SetPen(*wxBLACK_PEN);
      dc.SetBrush(*wxWHITE_BRUSH);
      dc.DrawCircle(r.x + s / 2, y + s / 2, s / 2);
      if (radio->GetValue()) {
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawCircle(r.x + s / 2, y + s / 2, 3);
      }
      const wxSize t = dc.GetTextExtent(radio->GetLabel());
      dc.DrawText(radio->GetLabel(), r.x + s + 5, r.y + (r.height - t.y) / 2);
    }
  }
  // The null pen and brush put back the ones the device context had, so the caller's drawing does
  // not inherit the last child's.
  dc.SetPen(wxNullPen);
  dc.SetBrush(wxNullBrush);
}

void CDlgSpecBase::DrawContent(wxDC& dc) { DrawChildren(dc); }

wxBitmap CDlgSpecBase::DrawPicture() {
  const wxSize size = GetClientSize();
  // A bitmap needs at least one pixel each way, so an empty client area still gives a valid 1 by 1
  // picture.
  wxBitmap bitmap(size.x > 0 ? size.x : 1, size.y > 0 ? size.y : 1, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  DrawContent(dc);
  // The bitmap is taken out of the device context before it is returned, because one still
  // selected must not be used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

BOOL CDlgSpecBase::SavePictureTo(const std::string& path) {
  const wxBitmap bitmap = DrawPicture();
  if (!bitmap.IsOk()) return FALSE;
  wxLogNull quiet;  // the failure is told in the program's own words
  return bitmap.SaveFile(ToWx(path), wxBITMAP_TYPE_BMP) ? TRUE : FALSE;
}

// Asks for a path, then writes the picture there. The picture is drawn after the dialog closes, so
// it shows the window as it is then, not as it was when the dialog opened.
void CDlgSpecBase::SavePicture(UINT defaultNameId) {
  std::string path;
  const BOOL chosen = SaveDialog()(this, SpecPictureFolder(GetProgramDir()), LoadStr(defaultNameId),
                                   SpecPictureFilter(), &path);
  // Cancel says nothing: nothing failed.
  if (!chosen || path.empty()) return;
  if (SavePictureTo(PicturePathWithExtension(path))) return;
  ShowMessage(IDS_SPEC_PICTURE_FAILED, MB_OK | MB_ICONWARNING);
}

CDlgSpecBase* MakeSpecDlg(int sensorType) {
  switch (sensorType) {
    case SENSOR_LIGHT_DISTRIBUTION: return new CDlgSpecLss();
    case SENSOR_GEIGER: return new CDlgSpecGMJSQ();
    case SENSOR_SPIROMETER: return new CDlgSpecFHLJ();
    default: return nullptr;
  }
}

CDlgSpecBase* CreateSpecDlg(wxWindow* page, int sensorType) {
  CDlgSpecBase* dlg = MakeSpecDlg(sensorType);
  if (dlg == nullptr) return nullptr;
  // A window that could not be made is deleted here, as no parent has taken it over; the caller
  // gets null, just as for an unknown type.
  if (!dlg->Create(page)) {
    delete dlg;
    return nullptr;
  }
  const wxSize client = page->GetClientSize();
  dlg->PlaceWindow(page, client.x, client.y);
  dlg->Show();
  return dlg;
}
