#include "base/StringTable.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/afx/Format.h"
#include "platform/afx/TextCodec.h"
#include "platform/afx/TextFileReader.h"

namespace {

struct Entry {
  UINT id;
  const char* text;
};

// The compiled-in Chinese table, one include per area of the program.
const Entry kChinese[] = {
#include "resources/strings/zh_afx.inc"
#include "resources/strings/zh_app.inc"
#include "resources/strings/zh_data.inc"
#include "resources/strings/zh_acquisition.inc"
#include "resources/strings/zh_pages.inc"
#include "resources/strings/zh_chart.inc"
#include "resources/strings/zh_analysis.inc"
#include "resources/strings/zh_fitdlg.inc"
#include "resources/strings/zh_special.inc"
#include "resources/strings/zh_meter.inc"
#include "resources/strings/zh_table.inc"
#include "resources/strings/zh_sampling.inc"
#include "resources/strings/zh_document.inc"
#include "resources/strings/zh_page.inc"
#include "resources/strings/zh_report.inc"
#include "resources/strings/zh_replay.inc"
#include "resources/strings/zh_frame.inc"
    {0, ""},
};

struct Table {
  std::mutex lock;
  std::map<UINT, std::string> texts;
  std::vector<std::string> notes;  // texts of a file that were not taken
  bool built = false;

  void BuildChinese() {
    texts.clear();
    for (const Entry& e : kChinese) {
      if (e.id != 0) texts.emplace(e.id, e.text);  // first definition wins
    }
    built = true;
  }
};

Table& TheTable() {
  static Table table;
  return table;
}

std::string Unescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The compiled-in text of a number; empty when there is none.
std::string BuiltInText(UINT id) {
  for (const Entry& e : kChinese) {
    if (e.id == id) return e.text;  // the first definition, as the table keeps it
  }
  return std::string();
}

bool HasBuiltInText(UINT id) {
  for (const Entry& e : kChinese) {
    if (e.id == id) return true;
  }
  return false;
}

}  // namespace

std::string LoadStr(UINT id) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  if (!t.built) t.BuildChinese();
  auto it = t.texts.find(id);
  return it == t.texts.end() ? std::string() : it->second;
}

bool HasStr(UINT id) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  if (!t.built) t.BuildChinese();
  return t.texts.count(id) != 0;
}

bool ReadEnglishStrings(const std::string& path, std::vector<std::pair<UINT, std::string>>& rows) {
  rows.clear();
  std::string text, error;
  int openError = 0;
  if (!ReadBoundedTextFile(path, kStringFileLimits, text, error, &openError)) {
    // A file that is there but too large, with a line too long or not
    // readable is named in the notes; one that cannot be opened is just
    // not loaded.
    if (openError == 0) {
      Table& t = TheTable();
      std::lock_guard<std::mutex> guard(t.lock);
      t.notes.push_back(error);
    }
    return false;
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    UINT id = 0;
    bool ok = true;
    for (std::size_t i = 0; i < tab; ++i) {
      if (line[i] < '0' || line[i] > '9') { ok = false; break; }
      id = id * 10 + static_cast<UINT>(line[i] - '0');
    }
    if (!ok || id == 0) continue;
    rows.emplace_back(id, Unescape(line.substr(tab + 1)));
  }
  return true;
}

int LoadEnglishStrings(const std::string& path) {
  std::vector<std::pair<UINT, std::string>> rows;
  if (!ReadEnglishStrings(path, rows)) return -1;
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  if (!t.built) t.BuildChinese();
  int loaded = 0;
  for (auto& [id, text] : rows) {
    // A text of the file is used as a format (a question, a message with a
    // file name in it), so it replaces the built-in one only when it takes
    // the same arguments: a damaged "%s" that became "%s...%s" would read
    // past them. The built-in text serves otherwise, and for bytes that are
    // no UTF-8 (the toolkit shows those as nothing).
    const std::string builtIn = BuiltInText(id);
    const char* fault = nullptr;
    if (SanitizeUtf8(text) != text)
      fault = "is not valid UTF-8";
    else if (FormatArguments(text.c_str()) != FormatArguments(builtIn.c_str()))
      fault = "has conversions other than the built-in text's";
    if (fault != nullptr) {
      t.notes.push_back("string " + std::to_string(id) + " of " + path + " " + fault +
                        "; the built-in text serves");
      // Also over an earlier row of the same number: the file's last word
      // on a text is refused, not taken back to one it replaced.
      if (HasBuiltInText(id))
        t.texts[id] = builtIn;
      else
        t.texts.erase(id);
      continue;
    }
    t.texts[id] = std::move(text);
    ++loaded;
  }
  return loaded;
}

std::vector<std::string> TakeStringTableNotes() {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  return std::exchange(t.notes, {});
}

std::vector<UINT> GetChineseNumbers() {
  std::vector<UINT> numbers;
  for (const Entry& e : kChinese) {
    if (e.id != 0) numbers.push_back(e.id);
  }
  return numbers;
}

int LoadEnglishStringDir(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("en_", 0) == 0 && it->path().extension() == ".txt") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());  // a fixed order whatever the folder's
  int total = -1;
  for (const fs::path& f : files) {
    const int n = LoadEnglishStrings(f.string());
    if (n >= 0) total = (total < 0 ? 0 : total) + n;
  }
  return total;
}

namespace {
bool g_interfaceEnglish = false;
}  // namespace

void SetInterfaceEnglish(bool english) { g_interfaceEnglish = english; }
bool IsInterfaceEnglish() { return g_interfaceEnglish; }

void ResetStringTable() {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  t.BuildChinese();
  t.notes.clear();
}
