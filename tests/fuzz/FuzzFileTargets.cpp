// Fuzz targets of the readers of files the program or the desktop names:
// the guide web archive, the template header and the lab-type list, the
// English string table, the USB collector models, the profile, the
// desktop's application lists, the settings files' file layer, and the
// collector's command replies. Readers that take a path get the input as a
// file in a private folder of the process.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "FuzzTargets.h"
#include "acquisition/SamplingPages.h"
#include "acquisition/SensorInfoTable.h"
#include "acquisition/collector/CollectorProtocol.h"
#include "app/GlobalObjects.h"
#include "app/NewExperimentRules.h"
#include "app/StartupRules.h"
#include "app/ZubApp.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/DataDialogRules.h"
#include "pages/ChartDialogRules.h"
#include "pages/TableExport.h"
#include "platform/afx/Format.h"
#include "platform/afx/TextCodec.h"
#include "platform/chart/ChartSettings.h"
#include "platform/kernel/LibUsbBackend.h"
#include "platform/sheet/SheetSettings.h"
#include "platform/web/MhtArchive.h"
#include "platform/win/Profile.h"
#include "vantrel_source_dir.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {
std::string* g_scratchFolder = nullptr;
}  // namespace

const std::string& ScratchFolder() {
  if (g_scratchFolder == nullptr) {
    // In memory where the machine has a memory file system: the profile's
    // writes flush to disk, which would set the pace of the whole run.
    const char* tmp = std::getenv("TMPDIR");
    std::string root = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    if (::access("/dev/shm", W_OK | X_OK) == 0) root = "/dev/shm";
    std::string pattern = root + "/vantrel-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Broken("scratch", "no private folder");
    g_scratchFolder = new std::string(pattern);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(*g_scratchFolder, ec);
    });
  }
  return *g_scratchFolder;
}

std::string WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size) {
  const std::string path = ScratchFolder() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) Broken("scratch", "the input cannot be written");
  return path;
}

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ShippedText(const char* relative) {
  return ReadWhole(std::string(VANTREL_SOURCE_DIR) + "/" + relative);
}

// The entries of a folder, "." and ".." left out.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// ---- the guide web archive ---------------------------------------------------

// A guide unpacked into a folder of its own below the scratch folder: a
// refused archive says why and leaves nothing on disk; an unpacked one has
// exactly one file per part, under the names made for them, the page among
// them, the parts that are not rewritten as decoded, and nothing is left
// once it is removed.
void GuideArchive(const std::uint8_t* data, std::size_t size) {
  const std::string root = ScratchFolder() + "/guides";
  std::error_code ec;
  fs::create_directories(root, ec);
  CMhtArchive archive;
  if (!archive.UnpackBytes(Text(data, size), root)) {
    if (archive.GetError() == EMhtError::None) Broken("guide_archive", "a refusal without its reason");
    if (archive.GetErrorDetail().empty()) Broken("guide_archive", "a refusal without its detail");
    if (!archive.GetFolder().empty() || !FolderEntries(root).empty())
      Broken("guide_archive", "a refused archive left a folder");
    return;
  }
  const std::string folder = archive.GetFolder();
  if (folder.rfind(root + "/", 0) != 0) Broken("guide_archive", "unpacked outside its root");
  const std::vector<TMhtPart>& parts = archive.GetParts();
  if (parts.empty() || parts.size() > CMhtArchive::kMaxParts) Broken("guide_archive", "a part count out of bounds");
  std::vector<std::string> names;
  bool pageFound = false;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const TMhtPart& part = parts[k];
    if (part.fileName.rfind(std::to_string(k + 1) + ".", 0) != 0 ||
        part.fileName.find('/') != std::string::npos)
      Broken("guide_archive", "a part under a name not made for it");
    names.push_back(part.fileName);
    const std::string path = folder + "/" + part.fileName;
    const bool rewritten = part.type == "text/html" || part.type == "application/xhtml+xml" || part.type == "text/css";
    if (!rewritten && fs::file_size(path, ec) != part.size) Broken("guide_archive", "a part not as decoded");
    if (path == archive.GetPagePath()) {
      pageFound = true;
      if (part.type != "text/html" && part.type != "application/xhtml+xml")
        Broken("guide_archive", "the page is not an HTML part");
    }
  }
  if (!pageFound) Broken("guide_archive", "the page is none of the parts");
  std::sort(names.begin(), names.end());
  if (FolderEntries(folder) != names) Broken("guide_archive", "the folder holds other files than the parts");
  archive.Remove();
  if (!FolderEntries(root).empty()) Broken("guide_archive", "a removed guide left files");
}

std::vector<std::string> GuideSeeds() {
  const std::string page =
      "<html><head><link href=\"style.css\" rel=stylesheet></head>"
      "<body background='img/bg.png'><img src=\"cid:pic1@guide\"><a href=\"#part2\">x</a>"
      "<a href=page2.html?a=1&amp;b=2>y</a><p style=\"background:url( 'img/bg.png' )\">实验</p></body></html>";
  std::vector<std::string> seeds;
  seeds.push_back(
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/related; boundary=\"----=_Part\"; type=\"text/html\"; start=\"<page@guide>\"\r\n"
      "\r\n"
      "------=_Part\r\n"
      "Content-Type: text/html; charset=\"utf-8\"\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "Content-Location: http://guide/index.html\r\n"
      "Content-ID: <page@guide>\r\n"
      "\r\n" +
      page.substr(0, 60) + "=\r\n" + page.substr(60) + "=3D=E5=AE=9E\r\n"
      "------=_Part\r\n"
      "Content-Type: text/css\r\n"
      "Content-Location: http://guide/style.css\r\n"
      "\r\n"
      "body { background: url(img/bg.png) } p { background: url(\"../guide/img/bg.png\") }\r\n"
      "------=_Part\r\n"
      "Content-Type: image/png\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "Content-Location: http://guide/img/bg.png\r\n"
      "\r\n"
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\r\n"
      "------=_Part\r\n"
      "Content-Type: image/gif\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "Content-ID: <pic1@guide>\r\n"
      "\r\n"
      "R0lGODlhAQABAAAAACw=\r\n"
      "------=_Part--\r\n");
  // Nested alternatives, folded headers, relative locations, 8bit.
  seeds.push_back(
      "Content-Type: multipart/related;\n"
      "\tboundary=\"outer\"\n"
      "\n"
      "preamble\n"
      "--outer\n"
      "Content-Type: multipart/alternative; boundary=inner\n"
      "\n"
      "--inner\n"
      "Content-Type: text/plain\n"
      "\n"
      "plain\n"
      "--inner\n"
      "Content-Type: text/html\n"
      "Content-Transfer-Encoding: 8bit\n"
      "Content-Location: guide/a/../b/./page.html\n"
      "\n"
      "<html><img src=\"pic.jpg\"><a href='/abs/x.html#f'>x</a></html>\n"
      "--inner--\n"
      "--outer\n"
      "Content-Type: image/jpeg\n"
      "Content-Transfer-Encoding: binary\n"
      "Content-Location: guide/b/pic.jpg\n"
      "\n"
      "\xFF\xD8\xFF\xE0\n"
      "--outer--\n"
      "epilogue\n");
  seeds.push_back(
      "Content-Type: text/html\r\n"
      "\r\n"
      "<html><body>one part only</body></html>\r\n");
  return seeds;
}

// ---- the template header and the lab-type list -------------------------------

// A template's header as the new-experiment dialog reads it, and the
// information text it shows from it. The header is read exactly when the
// file holds the header and the block and begins with "KAVO"; the block is
// the file's bytes; the equipment text is valid UTF-8 without a zero;
// nothing of the caller's is touched otherwise.
void TemplateHeader(const std::uint8_t* data, std::size_t size) {
  SetUp();
  const std::string path = WriteScratchFile("template.kavo", data, size);
  TDocInfoBlock block;
  block.fill(0xA5);
  std::string text = "untouched";
  const BOOL read = ReadDocHeader(path, &block, &text);
  const bool expected = size >= kDocHeaderBytes + kDocInfoBlockBytes && std::memcmp(data, "KAVO", 4) == 0;
  if ((read != FALSE) != expected) Broken("template_header", "read when it should not be, or not read");
  if (!read) {
    if (text != "untouched" || block[0] != 0xA5 || block[kDocInfoBlockBytes - 1] != 0xA5)
      Broken("template_header", "a refused file changed what it returns");
    return;
  }
  if (std::memcmp(block.data(), data + kDocHeaderBytes, kDocInfoBlockBytes) != 0)
    Broken("template_header", "the block is not the file's");
  if (SanitizeUtf8(text) != text || text.find('\0') != std::string::npos)
    Broken("template_header", "the equipment text is not valid text");
  const std::string info = TemplateInfoText(block, theSensorInfoTable);
  if (info.rfind(LoadStr(IDS_TEMPLATE_SENSORS), 0) != 0)
    Broken("template_header", "the information text does not begin with its heading");
}

std::vector<std::string> TemplateHeaderSeeds() {
  std::vector<std::string> seeds;
  for (int sensors : {0, 3}) {
    std::string file = "KAVO";
    file += std::string("\x02\x00\x01\x04", 4);
    std::string block(kDocInfoBlockBytes, '\0');
    block.replace(0, 8, Utf8ToCp936("单摆实验"));
    for (int i = 0; i < sensors; ++i) block[kDocInfoSensorOffset + i] = static_cast<char>(1 + 18 * i);
    const std::string equipment = Utf8ToCp936("秒表、铁架台") + std::string(1, '\0');
    const auto length = static_cast<std::uint32_t>(equipment.size());
    for (int i = 0; i < 4; ++i) block[kDocInfoEquipmentOffset + i] = static_cast<char>(length >> (8 * i));
    seeds.push_back(file + block + equipment + std::string(40, '\0'));
  }
  return seeds;
}

// The lab-type list of a template root: one tab per line read, the one
// chosen within them (none without lines) and equal to the stored type
// when it is not the first.
void LabTypes(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteScratchFile("sequence.txt", data, size);
  for (const char* stored : {"物理", "chemistry", ""}) {
    const TLabTypeTabs tabs = ReadLabTypeTabs(path, stored);
    const int count = static_cast<int>(tabs.names.size());
    if (tabs.selected < -1 || tabs.selected >= count || (count == 0) != (tabs.selected == -1))
      Broken("lab_types", "a chosen tab that is none of the tabs");
    if (tabs.selected > 0 && !EqualsNoCase(tabs.names[static_cast<std::size_t>(tabs.selected)], stored))
      Broken("lab_types", "a tab chosen that is not the stored type");
    for (const std::string& name : tabs.names)
      if (SanitizeUtf8(name) != name || name.find_first_of("\r\n") != std::string::npos)
        Broken("lab_types", "a tab text that is not one line of text");
  }
}

// ---- the English string table ------------------------------------------------

// The English table loaded over the built-in texts: each number the file
// names holds its last row's text (or keeps its built-in one, for a row the
// table refuses), numbers it does not name keep their built-in text, and
// the texts the program formats from the table (sensor summaries, sampling
// texts, start-up messages) are made as the program makes them.
void StringTable(const std::uint8_t* data, std::size_t size) {
  SetUp();
  const std::string path = WriteScratchFile("en_fuzz.txt", data, size);
  std::vector<std::pair<UINT, std::string>> rows;
  if (!ReadEnglishStrings(path, rows)) Broken("string_table", "a readable file was not read");
  ResetStringTable();
  std::map<UINT, std::string> last, builtIn;
  for (const auto& [id, text] : rows) {
    if (id == 0) Broken("string_table", "a row of number 0");
    last[id] = text;
    builtIn[id] = LoadStr(id);
  }
  const std::string heading = LoadStr(IDS_TEMPLATE_SENSORS);
  const int loaded = LoadEnglishStrings(path);
  if (loaded < 0 || loaded > static_cast<int>(rows.size())) Broken("string_table", "a load count that is no count of rows");
  for (const auto& [id, text] : last)
    if (LoadStr(id) != text && LoadStr(id) != builtIn[id]) Broken("string_table", "a text neither its row's nor its own");
  // A text of the file stands for its built-in one only with the same
  // conversions: one that reads past its arguments does not fail under the
  // sanitizers every time it is formatted.
  for (const auto& [id, text] : last)
    if (FormatArguments(LoadStr(id).c_str()) != FormatArguments(builtIn[id].c_str()))
      Broken("string_table", "a text with conversions other than its built-in text's is used");
  if (last.count(IDS_TEMPLATE_SENSORS) == 0 && LoadStr(IDS_TEMPLATE_SENSORS) != heading)
    Broken("string_table", "a text the file does not name changed");

  for (int type = 0; type < theSensorInfoTable.GetSize(); ++type)
    if (theSensorInfoTable.IsSensorType(type)) theSensorInfoTable.GetAt(type).GetSummary();
  for (double rate : {0.5, 100.0, 100000.0}) FormatRateText(rate);
  for (double seconds : {0.25, 10.0, 600.0, 7200.0}) FormatTimeText(seconds);
  TCommandLine bad;
  bad.kind = ECommandLine::kBad;
  bad.strOffender = "--x";
  UsageErrorText(bad);
  DisplayNotOpenedText(":0", nullptr);
  ResetStringTable();
}

std::vector<std::string> StringTableSeeds() {
  std::vector<std::string> seeds;
  // The first rows of each shipped table, and rows with escapes and faults.
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(std::string(VANTREL_SOURCE_DIR) + "/resources/strings", ec), end;
       !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("en_", 0) == 0) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::istringstream in(ReadWhole(file.string()));
    std::string line, head;
    for (int i = 0; i < 40 && std::getline(in, line); ++i) head += line + "\n";
    seeds.push_back(head);
  }
  // The rows of the texts the target formats.
  const UINT formatted[] = {IDS_RANGE_FIXED, IDS_RANGES_TWO, IDS_RANGES_THREE, IDS_DEFAULT_RATE,
                            IDS_RATE_TEXT,   IDS_TIME_MS,    IDS_TIME_S,       IDS_TIME_MIN,
                            IDS_TIME_H,      IDS_CMDLINE_UNKNOWN, IDS_CMDLINE_USAGE, IDS_DISPLAY_NOT_OPENED};
  std::string rows;
  for (const fs::path& file : files) {
    std::istringstream in(ReadWhole(file.string()));
    std::string line;
    while (std::getline(in, line))
      for (UINT id : formatted)
        if (line.rfind(std::to_string(id) + "\t", 0) == 0) rows += line + "\n";
  }
  seeds.push_back(rows);
  seeds.push_back("# comment\r\n146\tsensors_en.kcfg\r\n473\tSensors:\\n\r\n474\t\\t(%s)\\\\\r\n"
                  "x12\tnot a number\r\n\tno number\r\n0\tzero\r\n473\tagain\r\n");
  return seeds;
}

// ---- the USB collector models ------------------------------------------------

// The models file: a refused file names why (with the file) and lists no
// model; a device of a listed model's numbers is given a listed service.
void UsbModels(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteScratchFile("usb.kcfg", data, size);
  std::vector<UsbCollectorModel> models;
  std::string error;
  if (!LoadUsbCollectorModels(path, models, &error)) {
    if (!models.empty()) Broken("usb_models", "a refused file lists models");
    if (error.rfind(path, 0) != 0) Broken("usb_models", "a refusal that does not name the file");
    return;
  }
  for (const UsbCollectorModel& m : models) {
    const std::string service = MatchUsbCollector(models, m.vendor, m.product);
    if (std::none_of(models.begin(), models.end(), [&](const UsbCollectorModel& o) { return o.service == service; }))
      Broken("usb_models", "a device given a service no model names");
  }
}

// ---- the profile ---------------------------------------------------------------

// The values the program reads from its profile, in their sections.
const std::pair<const char*, const char*> kProfileKeys[] = {
    {"UI", "Language"},           {"UI", "NewGuide_Labtype"},   {"UI", "DlgSensors_Labtype"},
    {"MainWnd", "x"},             {"MainWnd", "y"},             {"MainWnd", "cx"},
    {"MainWnd", "cy"},            {"MainWnd", "Maximized"},     {"Log", "FileName"},
    {"Log", "FileCount"},         {"Log", "Flush"},             {"Chart", "DefYProportion"},
    {"Chart", "DefXProportion"},  {"Chart", "DefXTitle"},       {"CreateData", "type"},
    {"CreateData", "item1"},      {"CreateData", "item2"},      {"CreateData", "item3"},
    {"Recent File List", "File1"}, {"Recent File List", "File2"}, {"Recent File List", "File3"},
    {"Recent File List", "File4"}, {"CommandBars", "Layout"},   {"CommandBars", "HiddenCommands"},
};

std::vector<std::string> ProfileValues() {
  std::vector<std::string> values;
  for (const auto& [section, key] : kProfileKeys) values.push_back(GetProfileString(section, key, "\x01"));
  return values;
}

// The profile as the program reads it: its values, each read as the
// program reads it (whole numbers in the int range, the language and the
// table choices within theirs); a value written changes that value only,
// and the log takes its settings from it.
void ProfileFile(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteScratchFile("vantrel.ini", data, size);
  SetProfilePath(path);
  const std::vector<std::string> before = ProfileValues();
  for (std::size_t i = 0; i < before.size(); ++i) {
    const auto& [section, key] = kProfileKeys[i];
    // A number read is the value's, not the default.
    const int number = GetProfileInt(section, key, -7);
    if (number != -7 && (GetProfileInt(section, key, -8) != number ||
                         before[i].find(std::to_string(number < 0 ? -static_cast<long long>(number) : number)) ==
                             std::string::npos))
      Broken("profile", "a number read that is not the value");
  }
  const int language = ReadProfileLanguage();
  if (language != CZubApp::LANG_CHINESE && language != CZubApp::LANG_ENGLISH)
    Broken("profile", "a language out of range");
  const TCreateDataEntries entries = LoadCreateDataEntries();
  if (entries.type != CREATE_SEQUENCE && entries.type != CREATE_CONSTANT)
    Broken("profile", "a kind of created data out of range");
  ReadChartDlgProfile();
  LoadLastLabType();

  const std::string logPath = ScratchFolder() + "/fuzz.log";
  if (!WriteProfileString("Log", "FileName", logPath)) Broken("profile", "a value could not be written");
  const std::vector<std::string> after = ProfileValues();
  for (std::size_t i = 0; i < before.size(); ++i) {
    const bool written = std::string(kProfileKeys[i].first) == "Log" && std::string(kProfileKeys[i].second) == "FileName";
    if (written ? after[i] != logPath : after[i] != before[i])
      Broken("profile", "writing one value changed another, or not itself");
  }
  CSyslog log;
  log.Open();
  if (log.GetPath() != logPath || log.GetFileCount() != GetProfileInt("Log", "FileCount", CSyslog::DEFAULT_FILE_COUNT))
    Broken("profile", "the log did not take its settings");
  log.Close();
  std::remove(logPath.c_str());
  SetProfilePath(std::string());
}

std::vector<std::string> ProfileSeeds() {
  return {
      "[UI]\nLanguage=English\nNewGuide_Labtype=物理\n\n[MainWnd]\nx=10\ny=-20\ncx=900\ncy=640\nMaximized=1\n"
      "[Log]\nFileCount=7\nFlush=0\n[Chart]\nDefYProportion=1\nDefXProportion=0\nDefXTitle=2\n"
      "[CreateData]\ntype=1\nitem1=0\nitem2=\\s10\\s\nitem3=0.5\n",
      "\xEF\xBB\xBF; comment\r\n[recent file list]\r\nFile1=/home/x/单摆.kavo\r\nfile2 = a\\\\b\\n\r\n"
      "[CommandBars]\r\nHiddenCommands=32771,32772\r\n[ui]\r\nlanguage = chinese\r\n[UI]\r\nDlgSensors_Labtype=+3\r\n",
      "[Log]\nFileCount=99999999999\nFlush=-2147483648\n[MainWnd]\nx=2147483648\ncx= 12 \n",
  };
}

// ---- the desktop's application lists ------------------------------------------

// The lists the table export asks for a spreadsheet program, the input cut
// into up to three files at zero bytes: the program found is one entry of
// one list, never empty, never several.
void MimeLists(const std::uint8_t* data, std::size_t size) {
  const std::string text = Text(data, size);
  std::vector<std::string> files;
  std::size_t start = 0;
  for (int k = 0; k < 3; ++k) {
    std::size_t end = k < 2 ? text.find('\0', start) : std::string::npos;
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(std::min(start, text.size()), end - std::min(start, text.size()));
    const std::string name = "mime" + std::to_string(k) + ".list";
    files.push_back(WriteScratchFile(name.c_str(), reinterpret_cast<const std::uint8_t*>(part.data()), part.size()));
    start = end + 1;
  }
  files.insert(files.begin() + 1, ScratchFolder() + "/missing.list");
  const std::string program = FindSpreadsheetProgramIn(files);
  if (program.empty()) return;
  if (program.find_first_of(";\n") != std::string::npos) Broken("mime_lists", "more than one entry");
  if (text.find(program) == std::string::npos) Broken("mime_lists", "a program no list names");
}

std::vector<std::string> MimeListSeeds() {
  return {
      std::string("[Default Applications]\ntext/plain=gedit.desktop\napplication/vnd.ms-excel=calc.desktop;\n"
                  "[Removed Associations]\napplication/vnd.ms-excel=old.desktop\n") +
          '\0' + "[MIME Cache]\r\napplication/vnd.ms-excel=;;gnumeric.desktop;calc.desktop;\r\n",
      std::string("[Removed Associations]\napplication/vnd.ms-excel=a.desktop\n[Added Associations]\n") + '\0' +
          '\0' + "application/vnd.ms-excel=b.desktop",
  };
}

// ---- the settings files' file layer -------------------------------------------

// The chart and the table settings read from a file as the controls read
// them: the same result as the text read directly, a failure naming the
// file before the reason, and nothing changed by a refused file.
void SettingsFile(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteScratchFile("settings.kcfg", data, size);
  const std::string text = Text(data, size);
  {
    TChartSettings fromFile, fromText;
    std::string fileError, textError;
    const BOOL read = LoadChartSettings(path, fromFile, fileError);
    if (read != ParseChartSettings(text, fromText, textError) || !(fromFile == fromText))
      Broken("settings_file", "the chart settings file reads otherwise than its text");
    if (read ? !fileError.empty() : fileError != path + ": " + textError)
      Broken("settings_file", "a chart settings failure that does not name the file and the line");
  }
  {
    TSheetSettings fromFile, fromText;
    std::string fileError, textError;
    const BOOL read = LoadSheetSettings(path, fromFile, fileError);
    if (read != ParseSheetSettings(text, fromText, textError) || !(fromFile == fromText))
      Broken("settings_file", "the table settings file reads otherwise than its text");
    if (read ? !fileError.empty() : fileError != path + ": " + textError)
      Broken("settings_file", "a table settings failure that does not name the file and the line");
  }
}

// ---- the collector's command replies ------------------------------------------

// The wait for a command's reply over the reads a collector could give: the
// first byte is the command; then each read is a byte (bit 7 a failed read,
// bit 6 a stop in the pause before it, the rest a count of bytes) and that
// many bytes of reply, shorter at the end of the input. The wait ends as
// the reads say, the answer is a valid reply of length 64, no read is
// asked to go past the reply, and there are at most 20 attempts.
void CommandReply(const std::uint8_t* data, std::size_t size) {
  using namespace collector;
  if (size < 1) return;
  const BYTE command = data[0];
  std::size_t at = 1;
  int pauses = 0, reads = 0;
  bool lastAnswered = false;
  const TReplyWait wait = AwaitReply(
      command,
      [&] {
        ++pauses;
        return at < size && (data[at] & 0x40) != 0 ? TRUE : FALSE;
      },
      [&](BYTE* buffer, DWORD capacity, DWORD* got) {
        ++reads;
        if (capacity != kReplySize) Broken("command_reply", "a read of another size than a reply");
        const BYTE head = at < size ? data[at] : 0;
        ++at;
        // A count of 0 is a whole reply; others run to 126, past the reply.
        const DWORD count = (head & 0x3F) != 0 ? static_cast<DWORD>(head & 0x3F) * 2 : static_cast<DWORD>(kReplySize);
        const std::size_t copied = std::min<std::size_t>({count, kReplySize, size - std::min(at, size)});
        std::fill(buffer, buffer + kReplySize, 0);
        std::copy(data + std::min(at, size), data + std::min(at, size) + copied, buffer);
        at += copied;
        *got = count;
        lastAnswered = count == kReplySize && IsValidReply(buffer, kReplySize, command);
        return (head & 0x80) ? FALSE : TRUE;
      });
  if (wait.nAttempt < 1 || wait.nAttempt > kReplyAttempts || pauses != wait.nAttempt ||
      reads != (wait.result == EReplyWait::kStopped ? wait.nAttempt - 1 : wait.nAttempt))
    Broken("command_reply", "attempts, pauses and reads do not agree");
  if (wait.result != EReplyWait::kReadFailed && (wait.result == EReplyWait::kAnswered) != lastAnswered)
    Broken("command_reply", "an answer that is no valid reply, or a valid reply not taken");
}

std::vector<std::string> CommandReplySeeds() {
  using namespace collector;
  auto reply = [](BYTE command) {
    BYTE packet[kCommandSize];
    BuildCommandPacket(command, 0, 0, 0, 0, 0, packet);
    return std::string(reinterpret_cast<const char*>(packet), kCommandSize);
  };
  return {
      std::string(1, '\x06') + '\0' + reply(CMD_SAMPLE_RATE),
      std::string(1, '\x04') + '\0' + reply(CMD_STARTUP) + '\0' + reply(CMD_DATA_FORMAT),
      std::string(1, '\x00') + '\x10' + reply(CMD_STARTUP).substr(0, 32) + '\x80',
      std::string(1, '\x09') + '\x40',
  };
}

}  // namespace

const std::vector<TTarget>& FileTargets() {
  static const std::vector<TTarget> targets = {
      {"guide_archive", GuideArchive},   {"template_header", TemplateHeader},
      {"lab_types", LabTypes},           {"string_table", StringTable},
      {"usb_models", UsbModels},         {"profile", ProfileFile},
      {"mime_lists", MimeLists},         {"settings_file", SettingsFile},
      {"command_reply", CommandReply},
  };
  return targets;
}

std::vector<std::string> FileTargetSeeds(const std::string& target) {
  if (target == "guide_archive") return GuideSeeds();
  if (target == "template_header") return TemplateHeaderSeeds();
  if (target == "lab_types") {
    return {"物理\n化学\n生物\n", "\xEF\xBB\xBF" "Physics\r\nChemistry\r\nBiology",
            "\xFF\xFE" + Utf8ToUtf16Le("物理\r\n化学\r\n"), Utf8ToCp936("物理\r化学\n\n生物")};
  }
  if (target == "string_table") return StringTableSeeds();
  if (target == "usb_models") {
    return {ShippedText("resource/settings/usb.kcfg"),
            "[Kavo610]\nvendor = 0x1a2b\nproduct = 0c3d\n; comment\n[Nubo330]\nvendor=FFFF\nproduct=1\n[ ]\n"};
  }
  if (target == "profile") return ProfileSeeds();
  if (target == "mime_lists") return MimeListSeeds();
  if (target == "settings_file") {
    return {ShippedText("resource/settings/chart.kcfg"), ShippedText("resource/settings/table.kcfg"),
            "\xEF\xBB\xBF[fonts]\r\ncell = 宋体, 10, bold\r\n[colours]\r\ngrid=1,2,3\r\n[grid]\r\nstyle=x\r\n"};
  }
  if (target == "command_reply") return CommandReplySeeds();
  return {};
}

}  // namespace fuzz
