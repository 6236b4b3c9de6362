/*
 * Reads the clipboard's bitmap into PNG bytes held in memory, with an empty string for every
 * failure, and hands files to the desktop launcher.
 */
#include "app/gui/ReportDesktop.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "base/DesktopLauncher.h"
#include "widgets/gui/GuiText.h"

std::string EncodePng(const wxBitmap& bitmap) {
  if (!bitmap.IsOk()) return std::string();
  wxImage image = bitmap.ConvertToImage();
  wxMemoryOutputStream stream;
  // SaveFile fails unless the toolkit's PNG handler has been registered.
  if (!image.IsOk() || !image.SaveFile(stream, wxBITMAP_TYPE_PNG)) return std::string();
  std::string bytes(stream.GetLength(), '\0');
  stream.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

std::string CReportDesktop::GetClipboardPicture() {
  if (!wxTheClipboard->Open()) return std::string();
  std::string png;
  if (wxTheClipboard->IsSupported(wxDF_BITMAP)) {
    wxBitmapDataObject data;
    if (wxTheClipboard->GetData(data)) png = EncodePng(data.GetBitmap());
  }
  // Reached on every path after a successful Open, so the clipboard is not kept from other
  // programs.
  wxTheClipboard->Close();
  return png;
}

BOOL CReportDesktop::OpenWithDefaultApplication(const std::string& path) {
  return GetDesktopLauncher().OpenFile(path);
}
