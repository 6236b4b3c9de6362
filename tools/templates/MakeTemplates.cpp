// vantrel_make_templates: writes the shipped experiment templates into a
// program folder whose template roots already hold their "sequence.txt"
// and lab-type folders, one ".kavo" per experiment of the catalogue and
// interface language, and a list of what it wrote (key, language, path
// below the program folder without ".kavo", equipment text; tab-separated)
// for the guide script. The build runs it, so the templates are always in the codec's
// current format. Each language's templates are built over that language's
// sensor-type file and string table, so their columns carry its names,
// descriptions and units, and the live group and the time column their
// names, as the program in that language would give them.
//
//   vantrel_make_templates <program folder> <sensors.kcfg> <sensors_en.kcfg>
//                          <English string folder> <list file>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/DocumentFile.h"
#include "app/NewExperimentRules.h"
#include "platform/afx/TextCodec.h"
#include "tools/templates/TemplateBuilder.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: %s <program folder> <sensors.kcfg> <sensors_en.kcfg> <English string folder> <list file>\n",
                 argv[0]);
    return 2;
  }
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
  const std::string programDir = argv[1];
  bool lost = false;
  SetTextLossHandler([&lost](const std::string& text) {
    std::fprintf(stderr, "text the code page cannot hold: %s\n", text.c_str());
    lost = true;
  });
  std::string error;
  // This program has no window classes: the pages' records are read back
  // under their names.
  RegisterTemplateWindowClasses();
  if (!StartTemplateModel(argv[2], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const char* const sensorFiles[2] = {argv[2], argv[3]};
  const std::string englishStrings = argv[4];
  std::ofstream list(argv[5], std::ios::binary | std::ios::trunc);
  int code = 0;
  int written = 0;
  for (bool english : {false, true}) {
    if (!UseTemplateSensorTable(sensorFiles[english ? 1 : 0], &error) ||
        !UseTemplateStrings(english, englishStrings, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      code = 1;
      break;
    }
    const std::string root = TemplateRootPath(programDir, english ? TRUE : FALSE);
    const TLabTypeTabs tabs = ReadLabTypeTabs(root + "/" + kLabTypeListFile, "");
    const std::string rootName = english ? kTemplateRootEnglish : kTemplateRootChinese;
    for (const TExperimentTemplate& spec : TemplateCatalog()) {
      if (spec.nLabType < 0 || spec.nLabType >= static_cast<int>(tabs.names.size())) {
        std::fprintf(stderr, "%s: %s has no lab type %d\n", spec.key, root.c_str(), spec.nLabType);
        code = 1;
        continue;
      }
      const std::string relative = rootName + "/" + tabs.names[static_cast<std::size_t>(spec.nLabType)] +
                                   "/" + TemplateFileStem(spec, english);
      CDocumentFile doc;
      CTemplatePages pages;
      if (!BuildTemplate(spec, english, doc, pages, &error)) {
        std::fprintf(stderr, "%s (%s): %s\n", spec.key, english ? "en" : "zh", error.c_str());
        code = 1;
        continue;
      }
      // Read back in its own language before it is written: what the
      // program changes on reading (the English interface's column font)
      // is in the file, so an opened template saves its own bytes.
      std::vector<BYTE> bytes;
      TDocFileResult saved = doc.StoreToBytes(pages, &bytes);
      CDocumentFile reread;
      CTemplatePages rereadPages;
      if (saved.bOk) saved = reread.LoadFromBytes(bytes.data(), bytes.size(), rereadPages);
      if (saved.bOk) saved = reread.SaveFile(programDir + "/" + relative + ".kavo", rereadPages);
      if (!saved.bOk) {
        std::fprintf(stderr, "%s: %s\n", relative.c_str(), saved.GetMessage().c_str());
        code = 1;
        continue;
      }
      list << spec.key << '\t' << (english ? "en" : "zh") << '\t' << relative << '\t'
           << (english ? spec.equipmentEn : spec.equipmentZh) << '\n';
      ++written;
    }
  }
  CTemplatePages pages;
  CDocumentFile::EmptyContents(pages);
  StopTemplateModel();
  list.close();
  if (!list) {
    std::fprintf(stderr, "cannot write %s\n", argv[5]);
    code = 1;
  }
  if (lost) code = 1;
  std::printf("%d templates written\n", written);
  return code;
}
