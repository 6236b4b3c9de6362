// An OpenDocument text file (".odt", a zip of XML parts) held in memory:
// loaded from a template or an earlier report, edited in content.xml (a text
// replaced within one paragraph, a picture paragraph inserted) and saved
// atomically. Window-free; the zip is read and written with libzip.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class COdtDocument {
 public:
  // A report never needs more; a larger file is refused rather than read.
  static constexpr std::size_t kMaxEntryBytes = 128u << 20;
  static constexpr std::size_t kMaxTotalBytes = 256u << 20;

  struct TEntry {
    std::string name;
    std::string data;
  };

  // Reads every entry. FALSE (and nothing held) when the file is no zip,
  // lacks content.xml or passes the bounds.
  BOOL Load(const std::string& path);

  // Replaces the first occurrence of `find` in the text of a paragraph
  // (text:p or text:h) of content.xml; the text may be split over spans.
  // The replacement is plain text, escaped here. TRUE when it was found.
  BOOL ReplaceText(const std::string& find, const std::string& replacement);

  // Inserts a paragraph holding the PNG picture right after the first
  // paragraph whose text holds `placeholder`, or at the end of the text
  // when none does, and lists it in the manifest. FALSE when `png` is no
  // PNG picture (its size is read from it).
  BOOL InsertPicture(const std::string& placeholder, const std::string& png);

  // Writes the document: "mimetype" first and stored, then the other
  // entries in their order. The bytes go to a temporary file in the target's
  // folder, flushed, then renamed over `path`; with `bNoReplace` an existing
  // file is never replaced (FALSE, errno EEXIST). A failed save leaves the
  // target as it was.
  BOOL Save(const std::string& path, BOOL bNoReplace = FALSE) const;

  // The zip bytes Save writes.
  BOOL Serialize(std::string* out) const;

  const std::string* FindEntry(const std::string& name) const;
  // Replaces an entry's bytes, or appends the entry.
  void SetEntry(const std::string& name, std::string data);
  const std::vector<TEntry>& GetEntries() const { return m_entries; }
  const std::string& GetContent() const;

 private:
  std::string* Entry(const std::string& name);

  std::vector<TEntry> m_entries;
};

// The plain text escaped for XML character data and attribute values.
std::string XmlEscape(const std::string& text);

// The pixel size of a PNG picture from its header; FALSE when `png` is none.
BOOL PngSize(const std::string& png, int* width, int* height);
