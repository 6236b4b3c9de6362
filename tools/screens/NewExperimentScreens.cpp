// The new-experiment dialog over a program folder of its own: the shipped
// lab types of the interface language as tabs, three small templates of the
// first lab type, the first chosen, with its guide (the link shown).
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScreenCase.h"
#include "acquisition/SensorInfoTable.h"
#include "app/NewExperimentRules.h"
#include "app/base/StringTable.h"
#include "app/gui/DlgNew.h"
#include "platform/win/Profile.h"
#include "vantrel_source_dir.h"

namespace {

namespace fs = std::filesystem;

// The header and information block a template begins with, as the dialog
// reads them.
void WriteTemplate(const fs::path& path, const std::vector<int>& sensors) {
  std::string bytes("KAVO\x04\x01\x00\x02", 8);
  std::string block(kDocInfoBlockBytes, '\0');
  for (std::size_t i = 0; i < sensors.size(); ++i) block[kDocInfoSensorOffset + i] = static_cast<char>(sensors[i]);
  block[kDocInfoEquipmentOffset] = 1;
  std::ofstream out(path, std::ios::binary);
  out << bytes << block << std::string(1, '\0');
}

const CScreenCaseRegistrar g_newexp("newexp", wxSize(900, 600), [](wxFrame* frame) -> wxWindow* {
  if (theSensorInfoTable.GetSize() == 0)
    theSensorInfoTable.LoadFile(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/sensors.kcfg");
  const bool english = IsInterfaceEnglish();
  std::string pattern = (fs::temp_directory_path() / "vantrel-newexp-screen-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return new CDlgNew(frame, "/nonexistent");
  const fs::path dir = pattern;
  const fs::path root = TemplateRootPath(dir.string(), english);
  const fs::path shipped = TemplateRootPath(std::string(VANTREL_SOURCE_DIR) + "/shipped", english);
  std::error_code ec;
  fs::create_directories(root, ec);
  fs::copy_file(shipped / kLabTypeListFile, root / kLabTypeListFile, ec);
  const TLabTypeTabs tabs = ReadLabTypeTabs((root / kLabTypeListFile).string(), "");
  const fs::path folder = root / (tabs.names.empty() ? std::string() : tabs.names[0]);
  fs::create_directories(folder, ec);
  const char* names[3][2] = {{"自由落体", "Free fall"}, {"单摆周期", "Pendulum period"},
                             {"牛顿第二定律", "Newton's second law"}};
  const std::vector<int> sensors[3] = {{2}, {2, 4}, {3, 4}};
  for (int i = 0; i < 3; ++i) WriteTemplate(folder / (std::string(names[i][english]) + ".kavo"), sensors[i]);
  for (int i = 0; i < 3; ++i) {
    std::ofstream guide(folder / (std::string(names[i][english]) + ".mht"), std::ios::binary);
    guide << "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<h2>" << names[i][english] << "</h2>\r\n";
  }
  // The dialog stores its tab when it goes: into a profile of the case's
  // own, not the user's.
  SetProfilePath((dir / "vantrel.ini").string());
  auto* dialog = new CDlgNew(frame, dir.string());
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
