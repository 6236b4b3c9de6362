// The new-experiment dialog over the shipped template roots as the build
// wrote them: the lab types of the interface language as tabs, the first
// lab type's templates, the first chosen, with its guide (the link shown).
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ScreenCase.h"
#include "acquisition/SensorInfoTable.h"
#include "app/gui/DlgNew.h"
#include "platform/win/Profile.h"
#include "vantrel_shipped_dir.h"
#include "vantrel_source_dir.h"

namespace {

namespace fs = std::filesystem;

const CScreenCaseRegistrar g_newexp("newexp", wxSize(900, 600), [](wxFrame* frame) -> wxWindow* {
  // The sensor file of the running language, as the program reads it.
  if (theSensorInfoTable.GetSize() == 0) theSensorInfoTable.LoadFrom(VANTREL_SOURCE_DIR);
  // The dialog stores its tab when it goes: into a profile of the case's
  // own, not the user's.
  std::string pattern = (fs::temp_directory_path() / "vantrel-newexp-screen-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return new CDlgNew(frame, "/nonexistent");
  const fs::path dir = pattern;
  SetProfilePath((dir / "vantrel.ini").string());
  auto* dialog = new CDlgNew(frame, VANTREL_SHIPPED_DIR);
  dialog->Bind(wxEVT_DESTROY, [dialog, dir](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == dialog) {
      SetProfilePath("");
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
    event.Skip();
  });
  return dialog;
});

}  // namespace
