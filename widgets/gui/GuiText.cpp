/*
 * Sets the C locale, selects the interface language and fetches interface strings as wxString; the
 * English flag is set only after LoadEnglishStringDir reports a positive count.
 */
#include "widgets/gui/GuiText.h"

#include <clocale>
#include <filesystem>

#include "base/StringTable.h"
#include "platform/win/ProgramDir.h"
#include "vantrel_source_dir.h"

void SetGuiLocale() {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
  // Keeps "." as the decimal point in C number formatting and parsing, whatever the environment's
  // locale.
  std::setlocale(LC_NUMERIC, "C");
}

bool StartGuiText(bool english, std::string* why) {
  if (!english) {
    ResetStringTable();
    SetInterfaceEnglish(false);
    return true;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::path(GetProgramDir()) / "resources" / "strings";
  if (!fs::is_directory(dir, ec)) dir = fs::path(VANTREL_SOURCE_DIR) / "resources" / "strings";
  const int loaded = LoadEnglishStringDir(dir.string());
  if (loaded <= 0) {
    if (why != nullptr) *why = "the English string tables were not found in " + dir.string();
    return false;
  }
  SetInterfaceEnglish(true);
  return true;
}

wxString WxStr(UINT id) { return ToWx(LoadStr(id)); }
