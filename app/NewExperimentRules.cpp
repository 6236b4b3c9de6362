/*
 * Reads the front of template files, words their sensor list, picks the lab-type tab and builds
 * the paths of folders, templates and guides. A root path leads to a tab's folder, and that folder
 * to a template or guide path, which ReadDocHeader or IsGuidePresent can then check. The stored
 * lab type links one run to the next: LoadLastLabType fetches the name that ReadLabTypeTabs
 * matches against the list, and StoreLastLabType saves it. Apart from that profile value, the
 * functions share no changeable state.
 */
#include "app/NewExperimentRules.h"

#include <cstdint>
#include <cstring>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "acquisition/SensorInfoTable.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "platform/afx/RegularFile.h"
#include "platform/afx/TextCodec.h"
#include "platform/afx/TextFileReader.h"
#include "platform/win/Profile.h"

namespace {

// Four characters without a terminating zero, so sizeof gives exactly the bytes to compare.
constexpr char kHeaderMagic[4] = {'K', 'A', 'V', 'O'};

// Puts the bytes together lowest first, whatever the machine's byte order or the pointer's
// alignment: 2C 01 00 00 gives 300. The shifts are unsigned so that the top byte can reach the
// sign bit.
std::int32_t ReadInt32(const BYTE* p) {
  const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                          static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(v);
}

// Bytes above 127 pass unchanged, so UTF-8 characters stay whole and the locale has no influence.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

BOOL ReadDocHeader(const std::string& path, TDocInfoBlock* block, std::string* text) {
  CRegularFile in(path);
  if (!in) return FALSE;
  const std::uint64_t size = in.GetSize();
  // This check also keeps the subtraction for `left` below from wrapping under zero.
  if (size < kDocHeaderBytes + kDocInfoBlockBytes) return FALSE;
  char header[kDocHeaderBytes];
  TDocInfoBlock read {};
  // Just the first four bytes are compared; a file of any version passes.
  if (!in.read(header, sizeof header) || std::memcmp(header, kHeaderMagic, sizeof kHeaderMagic) != 0) return FALSE;
  if (!in.read(reinterpret_cast<char*>(read.data()), static_cast<std::streamsize>(read.size()))) return FALSE;
  const std::int32_t length = ReadInt32(read.data() + kDocInfoEquipmentOffset);
  const std::size_t left = static_cast<std::size_t>(size) - kDocHeaderBytes - kDocInfoBlockBytes;
  std::string bytes;
  // The sign is tested before the cast, which would turn a negative length into a huge one. In a
  // file of 400 bytes 88 are left: a length of 88 is read, 89 gives an empty text.
  if (length > 0 && static_cast<std::size_t>(length) <= left) {
    bytes.resize(static_cast<std::size_t>(length));
    if (!in.read(bytes.data(), length)) bytes.clear();
    // The stored length includes the terminating zero, so "abc" arrives as 4 bytes and is cut to
    // 3. c_str() supplies an end even when the bytes hold no zero.
    bytes.resize(std::strlen(bytes.c_str()));
  }
  // Written only after the checks have passed. Either pointer may be null, as IsListedTemplate
  // uses it.
  if (block != nullptr) *block = read;
  if (text != nullptr) *text = Cp936ToUtf8(bytes);
  return TRUE;
}

BOOL IsListedTemplate(const std::string& path) { return ReadDocHeader(path, nullptr, nullptr); }

std::string TemplateInfoText(const TDocInfoBlock& block, const CSensorInfoTable& table) {
  std::string text = LoadStr(IDS_TEMPLATE_SENSORS);
  bool any = false;
  for (std::size_t i = 0; i < kDocInfoShownSensors; ++i) {
    const int type = block[kDocInfoSensorOffset + i];
    // Checked before GetAt, so the table is asked only for types it has accepted. A type that
    // occurs twice is listed twice.
    if (!table.IsSensorType(type)) continue;
    text += "    " + table.GetAt(type).strName + LoadStr(IDS_TEMPLATE_SENSOR_LINE);
    any = true;
  }
  if (!any) text += LoadStr(IDS_TEMPLATE_NO_SENSOR);
  return text;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

int ChooseLabTypeTab(const std::vector<std::string>& names, const std::string& storedLabType) {
  if (names.empty()) return -1;
  // Index 0 is the fallback, and the loop runs on after a match so that the last one wins: "A",
  // "B", "a" with "a" stored gives 2.
  int chosen = 0;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (EqualsNoCase(names[i], storedLabType)) chosen = static_cast<int>(i);
  return chosen;
}

TLabTypeTabs ReadLabTypeTabs(const std::string& listPath, const std::string& storedLabType) {
  TLabTypeTabs tabs;
  std::string text;
  int openError = 0;
  if (!ReadBoundedTextFile(listPath, kListFileLimits, text, tabs.error, &openError)) {
    // A list that cannot be opened is passed over silently; one that opens but is refused keeps
    // its message for the caller and is logged. Both leave `selected` at -1.
    if (openError != 0)
      tabs.error.clear();  // no list: no tabs, as before
    else
      theSyslog.WriteLog(1, TRUE, "the lab-type list cannot be used: %s\n", tabs.error.c_str());
    return tabs;
  }
  std::istringstream in(text);
  CTextFileReader reader(in);
  std::string line;
  while (reader.ReadLine(line)) tabs.names.push_back(line);
  tabs.selected = ChooseLabTypeTab(tabs.names, storedLabType);
  return tabs;
}

std::string TemplateRootPath(const std::string& programDir, BOOL english) {
  return programDir + "/" + (english ? kTemplateRootEnglish : kTemplateRootChinese);
}

std::string LabTypeFolderPath(const std::string& rootPath, const std::string* tabText) {
  // Without a tab the result ends in "/", so a file path built on it has two slashes in a row,
  // which POSIX reads as one.
  return rootPath + "/" + (tabText != nullptr ? *tabText : std::string());
}

std::string TemplateFilePath(const std::string& folder, const std::string& name) {
  return folder + "/" + name + "." + kTemplateExtension;
}

std::string GuideFilePath(const std::string& folder, const std::string& name) {
  return folder + "/" + name + "." + kGuideExtension;
}

BOOL IsGuidePresent(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a readable regular file counts, while a folder of
  // that name does not.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::string LoadLastLabType() { return GetProfileString(kNewGuideProfileSection, kNewGuideProfileLabType); }

BOOL StoreLastLabType(const std::string& labType) {
  return WriteProfileString(kNewGuideProfileSection, kNewGuideProfileLabType, labType);
}
