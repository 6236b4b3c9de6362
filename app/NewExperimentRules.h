// The rules of the new-experiment dialog, window-free: where the templates
// lie (the template root of the interface language, its "sequence.txt" of
// lab-type folders), which tab is chosen, what the dialog reads of a
// template (ReadDocHeader) and the information text it shows, whether a
// guide is there, and the profile value of the last lab type. The dialog
// of app/gui/ (CDlgNew) shows what these answer.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CSensorInfoTable;

// The profile value of the tab chosen last.
inline constexpr const char* kNewGuideProfileSection = "UI";
inline constexpr const char* kNewGuideProfileLabType = "NewGuide_Labtype";

// The template root, a folder in the program folder, by interface language.
inline constexpr const char* kTemplateRootChinese = "实验模板";
inline constexpr const char* kTemplateRootEnglish = "template";
// The list of lab-type folders in the template root, one per line.
inline constexpr const char* kLabTypeListFile = "sequence.txt";
inline constexpr const char* kTemplateExtension = "kavo";
inline constexpr const char* kGuideExtension = "mht";

// What the dialog reads of a template: the 8-byte header ("KAVO" and the
// file version), the 304-byte information block and the equipment text.
constexpr std::size_t kDocHeaderBytes = 8;
constexpr std::size_t kDocInfoBlockBytes = 304;
// The sensor-type bytes (one per sensor of the experiment) and the
// equipment text's length (with its terminating zero) within the block.
constexpr std::size_t kDocInfoSensorOffset = 256;
constexpr std::size_t kDocInfoSensorCount = 8;
constexpr std::size_t kDocInfoEquipmentOffset = 300;
// The information text names the sensors of the first four bytes only.
constexpr std::size_t kDocInfoShownSensors = 4;
using TDocInfoBlock = std::array<BYTE, kDocInfoBlockBytes>;

// Reads the header and information block of the document at `path` and the
// equipment text after them (code page 936 on disk, returned as UTF-8,
// ending at its first zero). FALSE when the file cannot be opened, holds
// fewer than the 312 bytes of header and block, or does not begin with
// "KAVO"; `block` and `text` are left alone then. A stored length of zero
// or less, or one past the bytes left, gives an empty text and TRUE: the
// header was read, and nothing past the file is read.
BOOL ReadDocHeader(const std::string& path, TDocInfoBlock* block, std::string* text);
// A file the template list shows: one whose header and information block
// read (ReadDocHeader). Random bytes, an empty file or a cut header named
// "*.kavo" are no experiments.
BOOL IsListedTemplate(const std::string& path);

// The information text of a template: string 473, then for each of the
// block's first four sensor-type bytes that names a sensor type of `table`
// (1 to 81 and a row of the table, IsSensorType) four blanks, the type's
// name and string 474; string 475 when none does. A code of 1 to 81 that
// the table lacks is skipped like 0 and the codes above 81.
std::string TemplateInfoText(const TDocInfoBlock& block, const CSensorInfoTable& table);

// The tabs of the dialog: one per line of "sequence.txt" (the line as read,
// an empty line an empty tab), and the one chosen: the last line equal to
// the stored lab type without regard to case, else the first. Without the
// file there are no tabs (`selected` -1); a file too large or with a line
// too long for a list of lab types gives none either, and `error` says why,
// the file named (logged too).
struct TLabTypeTabs {
  std::vector<std::string> names;
  int selected = -1;
  std::string error;
};
TLabTypeTabs ReadLabTypeTabs(const std::string& listPath, const std::string& storedLabType);
// The choice alone over the lines: the last equal one, else 0; -1 without
// lines.
int ChooseLabTypeTab(const std::vector<std::string>& names, const std::string& storedLabType);
// Equal without regard to case. Only ASCII letters have case here: the
// folder names are Chinese or English.
bool EqualsNoCase(const std::string& a, const std::string& b);

// Paths are joined with "/".
// The template root of `programDir` for the interface language.
std::string TemplateRootPath(const std::string& programDir, BOOL english);
// The folder a tab lists: the root and the tab's text; with no tab (null)
// the root followed by a separator, so the templates in the root itself
// are listed.
std::string LabTypeFolderPath(const std::string& rootPath, const std::string* tabText);
// A template of the listed folder and its guide.
std::string TemplateFilePath(const std::string& folder, const std::string& name);
std::string GuideFilePath(const std::string& folder, const std::string& name);

// A guide counts as present when it is a file the program may read. Only
// read access is asked: opening a guide for writing could truncate it, and
// an installation the user cannot write would hide every guide.
BOOL IsGuidePresent(const std::string& path);

// OK needs a template chosen in the list: otherwise the path would be made
// of the shown folder and a name chosen earlier in another folder.
inline BOOL IsNewExperimentOkEnabled(int selectedItems) { return selectedItems > 0; }

// The lab type stored last ("UI"/"NewGuide_Labtype", empty by default), and
// the one to store when the dialog goes.
std::string LoadLastLabType();
BOOL StoreLastLabType(const std::string& labType);
