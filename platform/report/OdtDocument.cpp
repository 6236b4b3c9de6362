/*
 * Edits an OpenDocument text file held in memory as a list of zip entries. Load fills the list,
 * and ReplaceText and InsertPicture each scan content.xml anew, search its decoded text and map
 * the match back to byte ranges of the XML, so markup outside the edit stays as it was. Serialize
 * builds a new archive from the entries in memory, and Save puts it on disk through a temporary
 * file. The offsets of a scan hold only until the XML is changed, so the order of the edits
 * matters.
 */
#include "platform/report/OdtDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/afx/RegularFile.h"
#include "platform/afx/TemporaryName.h"

namespace {

const char kContent[] = "content.xml";
const char kManifest[] = "META-INF/manifest.xml";
const char kMimetype[] = "mimetype";
const char kOdtType[] = "application/vnd.oasis.opendocument.text";

// ---- a light scan of content.xml ---------------------------------------------

// The end of the markup that starts at `i` (a '<'): one past its '>'.
std::size_t MarkupEnd(const std::string& xml, std::size_t i) {
  // Without its end mark, the markup runs to the end of the string, which ends the scan rather
  // than failing it.
  auto past = [&](const char* end) {
    const std::size_t at = xml.find(end, i);
    return at == std::string::npos ? xml.size() : at + std::strlen(end);
  };
  // These three may hold a bare '>' or quote, as in "<!-- a > b -->", so each ends only at its own
  // mark. A CDATA section is passed over whole, like a tag.
  if (xml.compare(i, 4, "<!--") == 0) return past("-->");
  if (xml.compare(i, 9, "<![CDATA[") == 0) return past("]]>");
  if (xml.compare(i, 2, "<?") == 0) return past("?>");
  // A '>' inside a quoted attribute value does not end the tag: in <a b="x>y"> only the last one
  // does.
  char quote = 0;
  for (std::size_t j = i + 1; j < xml.size(); ++j) {
    if (quote) {
      if (xml[j] == quote) quote = 0;
    } else if (xml[j] == '"' || xml[j] == '\'') {
      quote = xml[j];
    } else if (xml[j] == '>') {
      return j + 1;
    }
  }
  return xml.size();
}

bool IsParagraphTag(const std::string& xml, std::size_t i, bool closing) {
  const char* name = closing ? "</text:" : "<text:";
  const std::size_t len = std::strlen(name);
  if (xml.compare(i, len, name) != 0 || i + len + 1 >= xml.size()) return false;
  const char c = xml[i + len];
  if (c != 'p' && c != 'h') return false;
  // The character after the letter keeps longer names out: "<text:page-number" starts with
  // "<text:p" but is no paragraph.
  const char after = xml[i + len + 1];
  return after == ' ' || after == '>' || after == '/' || after == '\t' || after == '\r' || after == '\n';
}

struct TParagraph {
  std::size_t start;  // at its '<'
  std::size_t end;    // one past its end tag
  std::size_t textFrom, textTo;  // its text: [textFrom, textTo) of TText
};

// One byte of the text and the source bytes it came from.
struct TSource {
  std::uint32_t from, to;  // [from, to) in the XML
  std::uint32_t run;       // the character-data run it belongs to
};
static_assert(COdtDocument::kMaxEntryBytes < 0xFFFFFFFFu, "XML offsets are held in 32 bits");

// The character data of the whole document, entities decoded, byte by byte;
// a paragraph's text is one stretch of it.
struct TText {
  std::string chars;
  // As long as `chars`: source[k] tells where chars[k] came from, which is how a match in the text
  // finds its way back to the XML.
  std::vector<TSource> source;
};

struct TScan {
  TText text;
  std::vector<TParagraph> paragraphs;  // every text:p and text:h, by start
};

// Each byte after the first carries six bits of the code: 0xE9 gives C3 A9, and 0x20AC gives E2 82
// AC.
void AppendUtf8(unsigned long code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// One pass over the XML: the paragraphs and the text. A nested paragraph's
// text is part of its parent's, so each paragraph is a stretch of one text
// rather than a text of its own (which made deep nesting quadratic).
TScan Scan(const std::string& xml) {
  TScan scan;
  TText& text = scan.text;
  auto push = [&](char c, std::size_t from, std::size_t to, std::size_t run) {
    text.chars.push_back(c);
    text.source.push_back({static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to),
                           static_cast<std::uint32_t>(run)});
  };
  // A stack with the innermost paragraph last, so an end tag closes the one opened most recently.
  // A paragraph that is never closed is not reported.
  std::vector<std::pair<std::size_t, std::size_t>> open;  // start, textFrom
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < xml.size()) {
    if (xml[i] == '<') {
      const std::size_t end = MarkupEnd(xml, i);
      const std::size_t here = text.chars.size();
      if (IsParagraphTag(xml, i, false)) {
        // A self-closing paragraph has no end tag to wait for and gets an empty stretch of text at
        // once.
        if (end >= 2 && xml[end - 2] == '/') scan.paragraphs.push_back({i, end, here, here});
        else open.push_back({i, here});
      } else if (IsParagraphTag(xml, i, true) && !open.empty()) {
        scan.paragraphs.push_back({open.back().first, end, open.back().second, here});
        open.pop_back();
      }
      i = end;
      // Any markup, even a comment, starts a new run, so two characters share a run only when no
      // markup stands between them. ReplaceText relies on this to leave tags alone.
      ++run;
      continue;
    }
    if (xml[i] == '&') {
      // An entity name holds no markup: a '<' before the ';' leaves the '&'
      // a plain byte.
      const std::size_t semi = xml.find_first_of(";<", i + 1);
      // The limit on the length keeps an '&' with a distant ';' as plain text; the longest code
      // point, "&#x10FFFF;", still fits with a distance of 9.
      if (semi != std::string::npos && xml[semi] == ';' && semi - i <= 10) {
        const std::string name = xml.substr(i + 1, semi - i - 1);
        // For "&#233;" at offset 20, the decoded bytes C3 and A9 get the sources [20, 26) and [26,
        // 26).
        std::string decoded;
        if (name == "lt") decoded = "<";
        else if (name == "gt") decoded = ">";
        else if (name == "amp") decoded = "&";
        else if (name == "quot") decoded = "\"";
        else if (name == "apos") decoded = "'";
        else if (name.size() > 1 && name[0] == '#')
          AppendUtf8(std::strtoul(name.c_str() + (name[1] == 'x' ? 2 : 1), nullptr, name[1] == 'x' ? 16 : 10), &decoded);
        // Only the first byte of a decoded entity carries its source; the
        // others are empty so an edit covers the entity once.
        for (std::size_t k = 0; k < decoded.size(); ++k)
          push(decoded[k], k == 0 ? i : semi + 1, semi + 1, run);
        i = semi + 1;
        continue;
      }
    }
    push(xml[i], i, i + 1, run);
    ++i;
  }
  // Paragraphs are added as they close, a nested one before its parent. Sorting by start puts the
  // parent first again, the order in which FirstHolding searches.
  std::sort(scan.paragraphs.begin(), scan.paragraphs.end(),
            [](const TParagraph& a, const TParagraph& b) { return a.start < b.start; });
  return scan;
}

// Where `find` occurs in `text`, every start in order (Knuth-Morris-Pratt:
// linear in both).
std::vector<std::size_t> Occurrences(const std::string& text, const std::string& find) {
  std::vector<std::size_t> found;
  const std::size_t m = find.size();
  if (m == 0 || text.size() < m) return found;
  // border[q] is the length of the longest proper prefix of `find` that also ends at q; for "abab"
  // it is 0, 0, 1, 2. After a mismatch the search falls back to it instead of reading the text
  // again.
  std::vector<std::size_t> border(m, 0);
  for (std::size_t q = 1, k = 0; q < m; ++q) {
    while (k > 0 && find[q] != find[k]) k = border[k - 1];
    if (find[q] == find[k]) ++k;
    border[q] = k;
  }
  for (std::size_t q = 0, k = 0; q < text.size(); ++q) {
    while (k > 0 && text[q] != find[k]) k = border[k - 1];
    if (text[q] == find[k]) ++k;
    if (k == m) {
      found.push_back(q + 1 - m);
      // Going on from the border also finds overlapping matches: "aa" in "aaa" starts at 0 and 1.
      k = border[k - 1];
    }
  }
  return found;
}

// The first paragraph (by start) whose text holds `find`, and where in the
// text the match starts; nullptr when none does.
const TParagraph* FirstHolding(const TScan& scan, const std::string& find, std::size_t* at) {
  const std::vector<std::size_t> found = Occurrences(scan.text.chars, find);
  if (found.empty()) return nullptr;
  for (const TParagraph& paragraph : scan.paragraphs) {
    // Only the first match at or after the paragraph's start needs a test, as later ones end later
    // still. With text [10, 20) and a find of 5 bytes, a match at 18 would end at 23 and is
    // refused, so text running over into the next paragraph does not count.
    const auto k = std::lower_bound(found.begin(), found.end(), paragraph.textFrom);
    if (k != found.end() && *k + find.size() <= paragraph.textTo) {
      *at = *k;
      return &paragraph;
    }
  }
  return nullptr;
}

// The start tag of the root element.
std::size_t RootTagStart(const std::string& xml) {
  // Steps over the XML declaration, comments and the document type to the first real element.
  for (std::size_t i = xml.find('<'); i != std::string::npos; i = xml.find('<', MarkupEnd(xml, i)))
    if (xml.compare(i, 2, "<?") != 0 && xml.compare(i, 2, "<!") != 0) return i;
  return std::string::npos;
}

// Declares the namespaces the picture paragraph uses on the root element
// when a document lacks them.
void EnsureNamespaces(std::string* xml) {
  static const std::pair<const char*, const char*> kNamespaces[] = {
      {"xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
      {"xmlns:draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
      {"xmlns:svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
      {"xmlns:xlink", "http://www.w3.org/1999/xlink"},
  };
  const std::size_t root = RootTagStart(*xml);
  if (root == std::string::npos) return;
  std::size_t end = MarkupEnd(*xml, root);
  for (const auto& [name, uri] : kNamespaces) {
    const std::string tag = xml->substr(root, end - root);
    // A prefix that is declared already is left alone, whatever its address; the '=' keeps a
    // longer prefix with the same beginning from counting.
    if (tag.find(std::string(name) + "=") != std::string::npos) continue;
    std::size_t at = end - 1;
    // In a self-closing root the attribute has to go before the "/>", not between its two
    // characters.
    if (at > root && (*xml)[at - 1] == '/') --at;
    const std::string attribute = std::string(" ") + name + "=\"" + uri + "\"";
    xml->insert(at, attribute);
    // The tag has grown, so its end moves along for the next namespace.
    end += attribute.size();
  }
}

// Writes a temporary file and then gives it the final name, so a reader of `path` sees the old
// file or the complete new one. The temporary file lies in the same directory because rename and
// link do not work across file systems.
BOOL WriteFileAtomic(const std::string& path, const std::string& bytes, BOOL bNoReplace) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = dir + "/" + TemporaryNamePrefix(dir, base, 10) + "tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return FALSE;
  struct stat st{};
  // mkstemp creates the file readable by its owner only. An existing target passes on its
  // permissions, and a new file gets 0644.
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  bool ok = ::fchmod(fd, mode) == 0;
  std::size_t done = 0;
  // write may take fewer bytes than offered, so the loop goes on from `done`; an interrupted call
  // is repeated, and one that writes nothing counts as a failure.
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the name does, or a crash could leave the final name on an
  // incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // close stands first in the condition so that it also runs after an earlier failure.
  ok = ::close(fd) == 0 && ok;
  // Removing the temporary file may change errno, so the reason of the failure is kept for the
  // caller, such as EEXIST when bNoReplace finds the name taken.
  int savedErrno = errno;
  if (ok) {
    if (bNoReplace) {
      // link() never replaces: a file made meanwhile under the name stays.
      ok = ::link(temp.c_str(), path.c_str()) == 0;
      savedErrno = errno;
      ::unlink(temp.c_str());
    } else {
      ok = ::rename(temp.c_str(), path.c_str()) == 0;
      savedErrno = errno;
    }
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = savedErrno;
    return FALSE;
  }
  // Syncing the directory makes the new name itself last through a crash. The file is in place by
  // now, so a failure here is not reported.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return TRUE;
}

}  // namespace

// Escapes both kinds of quote as well, so the result fits into attribute values and not only
// between tags.
std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Control characters other than tab and line ends are not allowed
        // in XML at all: a file name holding one must not spoil the file.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += c;
    }
  }
  return out;
}

BOOL PngSize(const std::string& png, int* width, int* height) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  // The 24 bytes are the signature (8), the chunk length (4), "IHDR" (4), the width (4) and the
  // height (4), which puts the two sizes at offsets 16 and 20.
  if (png.size() < 24 || png.compare(0, 8, kSignature, 8) != 0 || png.compare(12, 4, "IHDR") != 0) return FALSE;
  auto be32 = [&](std::size_t at) {
    // Going through unsigned char keeps bytes from 0x80 up from being extended with their sign; 00
    // 00 03 20 gives 800.
    return (static_cast<unsigned long>(static_cast<unsigned char>(png[at])) << 24) |
           (static_cast<unsigned long>(static_cast<unsigned char>(png[at + 1])) << 16) |
           (static_cast<unsigned long>(static_cast<unsigned char>(png[at + 2])) << 8) |
           static_cast<unsigned long>(static_cast<unsigned char>(png[at + 3]));
  };
  const unsigned long w = be32(16), h = be32(20);
  // Zero would lead to an empty picture frame, and anything larger would not fit the int results.
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return FALSE;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return TRUE;
}

// The old entries go first and the new ones are collected aside, so a failed load leaves an empty
// document and never half of one.
BOOL COdtDocument::Load(const std::string& path) {
  m_entries.clear();
  // Only a regular file: the open of a FIFO would wait for a writer.
  const int fd = OpenRegularFile(path);
  if (fd < 0) return FALSE;
  int error = 0;
  zip_t* za = zip_fdopen(fd, 0, &error);  // read-only; closes fd with the archive
  if (za == nullptr) {
    ::close(fd);
    return FALSE;
  }
  std::vector<TEntry> entries;
  std::size_t total = 0;
  bool ok = true;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t k = 0; ok && k < count; ++k) {
    zip_stat_t st;
    // The size is checked before memory is taken for it, for the entry and for the sum of all. The
    // limit per entry also keeps offsets into content.xml within the 32 bits of TSource.
    if (zip_stat_index(za, static_cast<zip_uint64_t>(k), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxEntryBytes || total + st.size > kMaxTotalBytes) {
      ok = false;
      break;
    }
    TEntry entry;
    entry.name = st.name;
    entry.data.resize(static_cast<std::size_t>(st.size));
    zip_file_t* file = zip_fopen_index(za, static_cast<zip_uint64_t>(k), 0);
    if (file == nullptr) {
      ok = false;
      break;
    }
    // Empty entries, such as directories, are not read. An error or a short read differs from the
    // expected size and fails the load.
    const zip_int64_t got = entry.data.empty() ? 0 : zip_fread(file, entry.data.data(), entry.data.size());
    zip_fclose(file);
    if (got != static_cast<zip_int64_t>(entry.data.size())) ok = false;
    total += entry.data.size();
    entries.push_back(std::move(entry));
  }
  zip_discard(za);
  if (!ok) return FALSE;
  m_entries = std::move(entries);
  if (FindEntry(kContent) == nullptr) {
    m_entries.clear();
    return FALSE;
  }
  return TRUE;
}

const std::string* COdtDocument::FindEntry(const std::string& name) const {
  for (const TEntry& entry : m_entries)
    if (entry.name == name) return &entry.data;
  return nullptr;
}

void COdtDocument::SetEntry(const std::string& name, std::string data) {
  if (std::string* entry = Entry(name)) *entry = std::move(data);
  else m_entries.push_back({name, std::move(data)});
}

std::string* COdtDocument::Entry(const std::string& name) {
  for (TEntry& entry : m_entries)
    if (entry.name == name) return &entry.data;
  return nullptr;
}

const std::string& COdtDocument::GetContent() const {
  // Lives as long as the program, so that a reference can be returned even without a content.xml.
  static const std::string kNone;
  const std::string* content = FindEntry(kContent);
  return content != nullptr ? *content : kNone;
}

// Replaces only the first match, even when tags split it. FALSE means that nothing was changed, be
// it for an empty `find` or one that no paragraph holds.
BOOL COdtDocument::ReplaceText(const std::string& find, const std::string& replacement) {
  std::string* xml = Entry(kContent);
  if (xml == nullptr || find.empty()) return FALSE;
  const TScan scan = Scan(*xml);
  std::size_t at = 0;
  if (FirstHolding(scan, find, &at) == nullptr) return FALSE;
  const std::vector<TSource>& text = scan.text.source;
  // One edit per character-data run the match touches: the first takes
  // the replacement, the others are emptied; the tags between stay.
  struct TEdit {
    std::size_t from, to;
    std::string text;
  };
  // When "{na" and "me}" stand in two spans and the replacement is "Ann", the first edit writes
  // "Ann" over "{na" and the second deletes "me}"; both spans remain.
  std::vector<TEdit> edits;
  for (std::size_t k = at; k < at + find.size(); ++k) {
    const TSource& b = text[k];
    if (!edits.empty() && text[k - 1].run == b.run) {
      edits.back().to = std::max<std::size_t>(edits.back().to, b.to);
    } else {
      edits.push_back({b.from, b.to, edits.empty() ? XmlEscape(replacement) : std::string()});
    }
  }
  // From the last edit to the first, because each one shifts the bytes behind it and would spoil
  // later offsets.
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) xml->replace(it->from, it->to - it->from, it->text);
  return TRUE;
}

// Everything that can be refused is checked before the first change, so FALSE leaves the document
// as it was. The placeholder itself is not removed.
BOOL COdtDocument::InsertPicture(const std::string& placeholder, const std::string& png) {
  int width = 0, height = 0;
  if (!PngSize(png, &width, &height)) return FALSE;
  std::string* xml = Entry(kContent);
  std::string* manifest = Entry(kManifest);
  if (xml == nullptr || manifest == nullptr) return FALSE;
  const std::size_t manifestEnd = manifest->rfind("</manifest:manifest>");
  if (manifestEnd == std::string::npos) return FALSE;

  std::size_t at = std::string::npos;
  {
    const TScan scan = Scan(*xml);
    std::size_t match = 0;
    // The picture follows the whole paragraph, and of nested paragraphs the outer one, since
    // FirstHolding meets it first.
    if (const TParagraph* paragraph = FirstHolding(scan, placeholder, &match)) at = paragraph->end;
  }
  if (at == std::string::npos) {
    // Without a match, or with an empty placeholder, the picture goes to the end of the document's
    // text.
    at = xml->rfind("</office:text>");
    if (at == std::string::npos) return FALSE;
  }

  // Counts up to the first free name, so a second picture, or one from an earlier report, is not
  // overwritten.
  int number = 1;
  std::string name;
  do name = "Pictures/report-" + std::to_string(number++) + ".png";
  while (FindEntry(name) != nullptr);

  // 96 pixels to the inch, no wider than the text of an A4 page.
  double cmWidth = width * 2.54 / 96.0;
  double cmHeight = height * 2.54 / 96.0;
  // A picture of 1920 by 1080 pixels is 50.8 by 28.575 cm and becomes 16 by 9 cm. The height is
  // scaled first because it needs the old width.
  if (cmWidth > 16.0) {
    cmHeight *= 16.0 / cmWidth;
    cmWidth = 16.0;
  }
  char size[96];
  std::snprintf(size, sizeof size, "svg:width=\"%.3fcm\" svg:height=\"%.3fcm\"", cmWidth, cmHeight);
  // The frame's name drops "Pictures/" (9 characters) and ".png" (4): "Pictures/report-1.png"
  // gives "report-1".
  const std::string paragraph =
      "<text:p text:style-name=\"Standard\"><draw:frame draw:name=\"" + name.substr(9, name.size() - 13) +
      "\" text:anchor-type=\"as-char\" " + size +
      " draw:z-index=\"0\"><draw:image xlink:href=\"" + name +
      "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame></text:p>";
  // Must come before EnsureNamespaces, which lengthens the root tag and would make `at` point to
  // the wrong place.
  xml->insert(at, paragraph);
  EnsureNamespaces(xml);
  manifest->insert(manifestEnd, " <manifest:file-entry manifest:full-path=\"" + name +
                                    "\" manifest:media-type=\"image/png\"/>\n");
  // Last, since growing the list may move the entries and leave `xml` and `manifest` dangling.
  m_entries.push_back({name, png});
  return TRUE;
}

BOOL COdtDocument::Serialize(std::string* out) const {
  out->clear();
  if (m_entries.empty()) return FALSE;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) return FALSE;
  // A second reference: zip_close gives up the archive's own, and the finished bytes are read from
  // the buffer after that.
  zip_source_keep(buffer);
  zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (za == nullptr) {
    zip_source_free(buffer);
    zip_error_fini(&error);
    return FALSE;
  }
  bool ok = true;
  static const std::string kDefaultType = kOdtType;
  const std::string* mimetype = FindEntry(kMimetype);
  if (mimetype == nullptr) mimetype = &kDefaultType;
  auto add = [&](const std::string& name, const std::string& data, bool stored) {
    if (!ok) return;
    // libzip does not copy the data here but reads it in zip_close, so the entries must stay
    // unchanged until then.
    zip_source_t* source = zip_source_buffer(za, data.data(), data.size(), 0);
    if (source == nullptr) {
      ok = false;
      return;
    }
    // A name ending in '/' is a directory and takes no data, so its source is freed at once. For a
    // file the archive owns the source after success, and only a failure leaves it to be freed
    // here.
    const zip_int64_t index = name.ends_with('/') ? zip_dir_add(za, name.c_str(), ZIP_FL_ENC_UTF_8)
                                                 : zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (name.ends_with('/')) zip_source_free(source);
    if (index < 0) {
      if (!name.ends_with('/')) zip_source_free(source);
      ok = false;
      return;
    }
    if (!name.ends_with('/') &&
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0)
      ok = false;
  };
  // The type comes first and uncompressed, so it can be read at a fixed
  // offset.
  add(kMimetype, *mimetype, true);
  // The type has been written already and is skipped. Entries under "Pictures/" are stored as they
  // are, since compressed image formats gain little from another pass.
  for (const TEntry& entry : m_entries)
    if (entry.name != kMimetype) add(entry.name, entry.data, entry.name.rfind("Pictures/", 0) == 0);
  if (!ok) {
    zip_discard(za);
    zip_source_free(buffer);
    return FALSE;
  }
  // A failed zip_close leaves the archive open, so it still has to be discarded.
  if (zip_close(za) != 0) {
    zip_discard(za);
    zip_source_free(buffer);
    return FALSE;
  }
  ok = zip_source_open(buffer) == 0;
  // Seeking to the end gives the archive's size; the read then starts over from the beginning and
  // must deliver exactly that many bytes.
  if (ok && zip_source_seek(buffer, 0, SEEK_END) == 0) {
    const zip_int64_t size = zip_source_tell(buffer);
    ok = size >= 0 && zip_source_seek(buffer, 0, SEEK_SET) == 0;
    if (ok) {
      out->resize(static_cast<std::size_t>(size));
      ok = zip_source_read(buffer, out->data(), out->size()) == size;
    }
  } else {
    ok = false;
  }
  zip_source_close(buffer);
  zip_source_free(buffer);
  if (!ok) out->clear();
  return ok ? TRUE : FALSE;
}

// The archive is complete in memory before the disk is touched, so a failure to build it leaves an
// existing file alone.
BOOL COdtDocument::Save(const std::string& path, BOOL bNoReplace) const {
  std::string bytes;
  if (!Serialize(&bytes)) return FALSE;
  return WriteFileAtomic(path, bytes, bNoReplace);
}
