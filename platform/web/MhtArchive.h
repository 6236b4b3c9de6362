// A bounded unpacker of the experiment guides: web archives (".mht", MIME
// multipart/related) whose parts are written into a private folder so a
// web view or an HTML window can show them from plain files.
//
// The archive is outside input: every part gets a name we make (its index
// and an extension from its type), never the archive's own location, and
// the references between parts (by Content-Location, relative or absolute,
// or by "cid:") are rewritten to those names. The folder is made with
// mkdtemp (mode 0700) and holds nothing else.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

// Why an archive was not unpacked.
enum class EMhtError {
  None,
  CannotRead,       // the file cannot be opened or read
  ArchiveTooLarge,  // more than kMaxArchiveBytes
  TooManyParts,     // more than kMaxParts leaf parts
  LineTooLong,      // a header line longer than kMaxHeaderLine
  UnpackedTooLarge, // the decoded parts together above kMaxUnpackedBytes
  Broken,           // not a multipart archive, a missing boundary, bad encoding
  NoPage,           // no HTML part to show
  CannotWrite,      // the private folder or a part could not be written
};

const char* MhtErrorName(EMhtError error);

// One part as written.
struct TMhtPart {
  std::string type;      // the media type, lower case ("text/html")
  std::string location;  // Content-Location as given
  std::string id;        // Content-ID without its angle brackets
  std::string fileName;  // the name we made inside the folder
  std::size_t size = 0;  // decoded bytes
};

class CMhtArchive {
 public:
  static constexpr std::size_t kMaxArchiveBytes = 32u << 20;
  static constexpr std::size_t kMaxParts = 256;
  static constexpr std::size_t kMaxHeaderLine = 8u << 10;
  static constexpr std::size_t kMaxUnpackedBytes = 64u << 20;
  // Nested multiparts (multipart/alternative inside the related one).
  static constexpr int kMaxDepth = 4;

  CMhtArchive() = default;
  ~CMhtArchive();  // removes the folder
  CMhtArchive(const CMhtArchive&) = delete;
  CMhtArchive& operator=(const CMhtArchive&) = delete;

  // Removes an earlier folder, then unpacks the archive at `path` into a new
  // private folder below `tempRoot` ($TMPDIR or /tmp when empty). TRUE when
  // the page can be shown; on FALSE the folder is gone and GetError says why.
  BOOL Unpack(const std::string& path, const std::string& tempRoot = std::string());
  // The same over bytes in memory (the bound on the archive size holds).
  BOOL UnpackBytes(const std::string& bytes, const std::string& tempRoot = std::string());

  // Removes the private folder and everything in it.
  void Remove();

  EMhtError GetError() const { return m_error; }
  // A line for the log: what was wrong and where.
  const std::string& GetErrorDetail() const { return m_strDetail; }
  const std::string& GetFolder() const { return m_strFolder; }
  // The full path of the page to show (the first HTML part, or the one the
  // archive's "start" names).
  const std::string& GetPagePath() const { return m_strPage; }
  const std::vector<TMhtPart>& GetParts() const { return m_parts; }

 private:
  BOOL Fail(EMhtError error, const std::string& detail);

  EMhtError m_error = EMhtError::None;
  std::string m_strDetail;
  std::string m_strFolder;
  std::string m_strPage;
  std::vector<TMhtPart> m_parts;
};

// TRUE when `path` is a regular file this process may read. The guide is
// tested this way only: opening it for writing would need a writable
// install and could truncate it.
BOOL IsGuideReadable(const std::string& path);

// Bytes the rewriting of references in the unpacked pages and style sheets
// has looked at since the program started: its cost, for tests.
long long GetReferenceScanCount();

// The character set a page declares for itself before its body, in lower
// case: the `charset` attribute of a meta element, or the charset parameter
// of a meta http-equiv="Content-Type" element's content. Empty when it
// declares none. (The HTML window reads only the second form, which few
// pages use today, ours included.)
std::string HtmlDeclaredCharset(const std::string& html);

// Decoders, exposed for their tests. FALSE on malformed input or when the
// output would pass `limit` bytes.
BOOL DecodeBase64(const std::string& in, std::string* out, std::size_t limit);
BOOL DecodeQuotedPrintable(const std::string& in, std::string* out, std::size_t limit);
