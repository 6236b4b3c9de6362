// The experiment document's ".kavo" file, window-free: the 8-byte header,
// the information block (experiment texts, sensor types, lock password,
// equipment length), the equipment text, the lock, and the order of the
// parts (log settings, data, acquisition settings, then every page through
// its view). The document holds one CDocumentFile and hands it its page
// views through IDocumentPages, so the file's rules build, test and fuzz
// without a display.
//
// File layout (integers 32-bit little-endian):
//   "KAVO", version DWORD (written 0x02000104), information block (304
//   bytes), equipment text (n bytes, n the block's int at 300, nothing when
//   n <= 0), CSyslog::Serialize, CDataManager::Serialize,
//   CCollectManager::Serialize, page count int32, each page in view order,
//   current page index int32 (0 when not found), trailing archive string
//   (written empty).
//
// Information block: name 0..127, experimenter 128..191, school and class
// 192..255 (zero-terminated code page 936 texts), sensor type bytes
// 256..263, lock field 264..299, equipment length 300..303.
//
// Lock field, told apart by its first byte: 0 no password; 1 digest form
// (bytes 1..3 zero, 16-byte salt at 4, the first 16 bytes of PBKDF2 with
// HMAC-SHA-256 over the password's code page 936 bytes, 10000 iterations,
// at 20); any other value: the plain password of older files, a
// zero-terminated text within the field, rewritten in digest form at the
// next save.
#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/afx/Guid.h"
#include "platform/afx/WinTypes.h"

class CArchive;

// One page as the file sees it: its view writes and reads the page part in
// place.
class IPageSerializer {
 public:
  virtual ~IPageSerializer() = default;
  virtual void SerializePage(CArchive& ar) = 0;
};

// The document's page views in page order. The document implements it;
// tests stand in their own.
class IDocumentPages {
 public:
  // The fewest bytes a page part can take: the page base (reserved word,
  // locked flag, an empty name) and the four counts of meters, tables,
  // charts and splitters.
  static constexpr std::size_t kMinPageBytes = 4 + 4 + 1 + 4 * 4;

  virtual ~IDocumentPages() = default;
  // At least 1: the first view lives as long as the frame.
  virtual int GetPageCount() = 0;
  virtual IPageSerializer* GetPage(int index) = 0;
  // The current page's index; -1 when it is not known.
  virtual int GetCurPageIndex() = 0;
  // A new page view at the end of the list.
  virtual IPageSerializer* CreatePage() = 0;
  virtual void ActivatePage(int index) = 0;
  // Emptying: every page drops its windows, the first page becomes
  // current and every other page view goes.
  virtual void ResetPages() = 0;
  // A further page is made only while this many bytes are left.
  virtual std::size_t GetMinPageBytes() { return kMinPageBytes; }
};

// The outcome of a load or save; the message is the string's text with the
// reason on its own line.
struct TDocFileResult {
  BOOL bOk = TRUE;
  UINT nStringId = 0;
  std::string strReason;
  // A failed open that could not put the experiment back: the document
  // holds a new empty one.
  BOOL bEmptied = FALSE;
  std::string GetMessage() const;
};

class CDocumentFile {
 public:
  static constexpr std::size_t kHeaderSize = 8;
  // The most bytes a file may hold after the end of its document.
  static constexpr std::size_t kMaxBytesAfterDocument = 64 * 1024;
  static constexpr std::size_t kBlockSize = 304;
  static constexpr std::size_t kNameOffset = 0, kNameSize = 128;
  static constexpr std::size_t kExperimenterOffset = 128, kExperimenterSize = 64;
  static constexpr std::size_t kClassOffset = 192, kClassSize = 64;
  static constexpr std::size_t kSensorOffset = 256, kSensorSize = 8;
  static constexpr std::size_t kLockOffset = 264, kLockSize = 36;
  static constexpr std::size_t kEquipmentLengthOffset = 300;
  static constexpr std::size_t kSaltSize = 16, kDigestSize = 16;
  static constexpr std::size_t kSaltOffset = kLockOffset + 4;
  static constexpr std::size_t kDigestOffset = kSaltOffset + kSaltSize;
  static constexpr int kDigestIterations = 10000;
  static constexpr BYTE kLockNone = 0, kLockDigest = 1;
  static constexpr DWORD kCurrentVersion = 0x02000104;

  enum BlockText { BLOCK_NAME, BLOCK_EXPERIMENTER, BLOCK_CLASS };
  using Block = std::array<BYTE, kBlockSize>;

  // A zeroed block, unlocked, version 0x02000104, empty texts.
  CDocumentFile();

  // ---- the information block
  const Block& GetBlock() const { return m_block; }
  void SetBlock(const Block& block) { m_block = block; }
  // A text field in UTF-8, cut at its first zero or at the field's end.
  std::string GetBlockText(BlockText field) const;
  // Writes the text's code page 936 bytes, cut at a character boundary to
  // leave room for the zero. FALSE (field unchanged) when the code page
  // cannot hold the text.
  BOOL SetBlockText(BlockText field, const std::string& utf8);

  const std::string& GetEquipment() const { return m_strEquipment; }
  void SetEquipment(const std::string& utf8) { m_strEquipment = utf8; }
  const std::string& GetTrailingText() const { return m_strTrailing; }
  // The version of the document last read; 0x02000104 for one never read.
  DWORD GetFileVersion() const { return m_dwFileVersion; }

  // ---- the lock
  BOOL HasPassword() const { return m_block[kLockOffset] != kLockNone; }
  // Digest form: the digest of the text with the stored salt equals the
  // stored one (compared in constant time); plain form: the text's code
  // page bytes equal the stored text within the field. An empty text or
  // no stored password never matches.
  BOOL MatchPassword(const std::string& utf8) const;
  // An empty text clears the field; any other text writes the digest form
  // with a new salt. FALSE, field unchanged, when the code page cannot hold
  // the text (*errorId 9602) or the random source fails (*errorId 9603).
  BOOL SetPassword(const std::string& utf8, UINT* errorId = nullptr);
  BOOL IsUnlocked() const { return m_bUnlocked; }
  void SetUnlocked(BOOL unlocked) { m_bUnlocked = unlocked; }

  // ---- the file
  // The whole file through an archive, pages through `pages`. Loading sets
  // the version on the archive and the application before any part is read.
  // Throws CArchiveException (string 181 for a wrong magic: see IsBadMagic),
  // CFileException when the random source fails while storing.
  void Serialize(CArchive& ar, IDocumentPages& pages);

  // The document's bytes, in memory.
  TDocFileResult StoreToBytes(IDocumentPages& pages, std::vector<BYTE>* bytes);
  // Reads a whole document held in memory. Bytes that do not start with
  // the magic give 181 and touch nothing. Otherwise the experiment that is
  // open is kept in memory (SaveState), the document emptied and the bytes
  // read; on failure (61728 for a damaged file, 9601 when memory ran out)
  // the kept experiment is put back (RestoreAfterFailedOpen). When there is
  // no memory to keep it, the open is refused with 9601 before anything
  // changes.
  TDocFileResult LoadFromBytes(const BYTE* data, std::size_t size, IDocumentPages& pages);

  // Saves atomically: a temporary file in the target's folder, every write
  // checked, flushed to disk, the old file's permission bits (0666 less the
  // umask for a new file), renamed over the target, the folder flushed. A
  // symbolic link is saved through to its target. The temporary file has
  // no name until it is whole where the file system allows it, so a kill
  // leaves nothing; it is locked until its rename, and a save first
  // removes the temporary files of the same name that no save holds (left
  // by one that was killed). On failure the
  // temporary file is removed, the old file stays byte for byte and the
  // result is 61698 with the system's reason (a folder whose flush fails
  // after the rename holds the new file, and the save still reports the
  // failure: the new name may not be on the disk). The document keeps its
  // modified flag on failure.
  TDocFileResult SaveFile(const std::string& path, IDocumentPages& pages);
  // Opens a file: the 8-byte header is read and checked first (a file that
  // is no document gives 181 without being read whole), then the file is
  // loaded as it is read, no further than its document. A file that cannot
  // be opened or is no regular file (a FIFO, a device: never waited on)
  // gives 9600 with the reason; a read error later gives 9600 too. The file
  // is only read, and a failed open leaves the document as it was.
  TDocFileResult OpenFile(const std::string& path, IDocumentPages& pages);

  // ---- emptying and a new experiment, the window-free halves
  // Pages reset, the sensors' columns retired (the collector's worker may
  // be in one), CCollectManager::Reset, CDataManager::RemoveAll,
  // ResetStyleSlots. The block, texts, lock and version are kept.
  static void EmptyContents(IDocumentPages& pages);
  // The document's data let go at its end: the sensors' columns retired,
  // CCollectManager::Reset, CDataManager::RemoveAll.
  static void ReleaseContents();
  // After emptying: the document's log settings forgotten, the live group
  // made when the data manager holds none.
  static void NewContents();

  // The experiment as it was before an open, for a failed open to give it
  // back: the block byte for byte (a plain password stays plain), the
  // texts, the unlocked flag, the version (also the application's),
  // whether the log settings were a document's, the controller's
  // automatic identification, the contents (data, acquisition settings,
  // pages, current page) through the codec, and every column's names
  // (reading binds each sensor column anew, which names it after its
  // sensor type: a second voltage column "UA" would come back "U_1").
  struct TColumnNames {
    GUID id;
    std::string strSymbol, strDescription;
  };
  struct TSavedState {
    Block block{};
    std::string strEquipment;
    BOOL bUnlocked = TRUE;
    std::string strTrailing;
    DWORD dwFileVersion = kCurrentVersion;
    BOOL bLogSettings = FALSE;
    BOOL bAutoIdentify = FALSE;
    std::vector<BYTE> contents;
    std::vector<TColumnNames> columns;
  };
  // FALSE (9601 in *result) when there is no memory for the contents.
  BOOL SaveState(IDocumentPages& pages, TSavedState* state, TDocFileResult* result);
  // Empties the document and reads the kept contents back. FALSE when they
  // do not read (then the document is a new empty experiment, version
  // 0x02000104, with the kept block, texts and unlocked flag).
  BOOL RestoreAfterFailedOpen(const TSavedState& state, IDocumentPages& pages);

  // ---- password digests (also for tests)
  // The first 16 bytes of PBKDF2-HMAC-SHA-256 over `password` (code page
  // bytes) with the salt and 10000 iterations. FALSE when libcrypto fails.
  static BOOL ComputeDigest(const std::string& passwordBytes, const BYTE* salt,
                            BYTE* digest);

  // Test seams: the random source (returns FALSE on failure) and the
  // write of the temporary file (returns the bytes written or -1 with
  // errno set). An empty function restores the system's.
  using RandomSource = std::function<bool(BYTE* out, std::size_t size)>;
  static void SetRandomSource(RandomSource source);
  using WriteFunction = std::function<long(int fd, const void* data, std::size_t size)>;
  static void SetWriteFunction(WriteFunction write);
  // FALSE: saves name their temporary file from the start, as on a file
  // system without unnamed files. TRUE (the default) restores the system's.
  static void SetUnnamedTemporaries(BOOL unnamed);

 private:
  // The plain form's text bytes within the field, up to its first zero.
  std::string PlainPasswordBytes() const;
  // Replaces the field by the digest form of `passwordBytes`; FALSE when
  // the random source or the digest fails.
  BOOL WriteDigestForm(const std::string& passwordBytes);
  // bConvertLock: a plain password is written in digest form (every save);
  // a copy kept in memory leaves the block as it is.
  void Store(CArchive& ar, IDocumentPages& pages, BOOL bConvertLock = TRUE);
  void Load(CArchive& ar, IDocumentPages& pages);
  // LoadFromBytes over any loading archive.
  TDocFileResult LoadFromArchive(CArchive& ar, IDocumentPages& pages);

  Block m_block{};
  std::string m_strEquipment;
  BOOL m_bUnlocked = TRUE;
  std::string m_strTrailing;
  DWORD m_dwFileVersion = kCurrentVersion;
};
