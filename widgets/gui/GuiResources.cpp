/*
 * Finds picture files by number and loads them as bitmaps. Both loaders build a relative name and
 * ResourcePath picks the folder. A missing or unreadable file comes back as an empty bitmap, so
 * callers test IsOk.
 */
#include "widgets/gui/GuiResources.h"

#include <wx/image.h>

#include <filesystem>

#include "base/StringTable.h"
#include "platform/win/ProgramDir.h"
#include "vantrel_source_dir.h"
#include "widgets/gui/GuiText.h"

std::string ResourcePath(const std::string& relative) {
  std::error_code ec;
  const std::filesystem::path beside = std::filesystem::path(GetProgramDir()) / relative;
  if (std::filesystem::exists(beside, ec)) return beside.string();
  // The fallback path is returned unchecked, which is why Load tests for the file again.
  return (std::filesystem::path(VANTREL_SOURCE_DIR) / relative).string();
}

namespace {

wxBitmap Load(const std::string& relative, wxBitmapType type) {
  const std::string path = ResourcePath(relative);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return wxBitmap();
  wxImage image;
  if (!image.LoadFile(ToWx(path), type)) return wxBitmap();
  return wxBitmap(image);
}

}  // namespace

wxBitmap LoadResourceBitmap(int id) {
  const std::string name = "resource/bitmaps/bitmap" + std::to_string(id);
  // A picture that holds text has an English twin for the English
  // interface.
  if (IsInterfaceEnglish()) {
    // A missing _en file is no failure: the common picture is loaded instead.
    const wxBitmap english = Load(name + "_en.bmp", wxBITMAP_TYPE_BMP);
    if (english.IsOk()) return english;
  }
  return Load(name + ".bmp", wxBITMAP_TYPE_BMP);
}

wxBitmap LoadResourceIcon(int id) {
  return Load("resource/bitmaps/icon" + std::to_string(id) + ".png", wxBITMAP_TYPE_PNG);
}
