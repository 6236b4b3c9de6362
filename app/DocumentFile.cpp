#include "app/DocumentFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <random>

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "app/ZubApp.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/DataGroup.h"
#include "data/DataID.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/DataTypeTime.h"
#include "data/StyleSlots.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/RegularFile.h"
#include "platform/afx/TemporaryName.h"
#include "platform/afx/TextCodec.h"
#include "platform/win/UserDirs.h"

namespace {

constexpr char kMagic[4] = {'K', 'A', 'V', 'O'};

// The document's last item, always empty in this program's files and in
// the Windows one's, is kept as read: a text longer than the stray bytes a
// file may end with is damage, refused before anything is made for it.
constexpr std::size_t kMaxTrailingTextBytes = CDocumentFile::kMaxBytesAfterDocument;

// The first four bytes are not "KAVO": the file is no document (181).
class CBadMagicException : public CArchiveException {
 public:
  CBadMagicException() : CArchiveException(generic, "not a document") {}
};

CDocumentFile::RandomSource& RandomHook() {
  static CDocumentFile::RandomSource source;
  return source;
}

CDocumentFile::WriteFunction& WriteHook() {
  static CDocumentFile::WriteFunction write;
  return write;
}

bool RandomBytes(BYTE* out, std::size_t size) {
  if (RandomHook()) return RandomHook()(out, size);
  return RAND_bytes(out, static_cast<int>(size)) == 1;
}

long WriteSome(int fd, const void* data, std::size_t size) {
  if (WriteHook()) return WriteHook()(fd, data, size);
  return static_cast<long>(::write(fd, data, size));
}

std::int32_t GetInt(const CDocumentFile::Block& block, std::size_t offset) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(block[offset + i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

void PutInt(CDocumentFile::Block& block, std::size_t offset, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) block[offset + i] = static_cast<BYTE>(v >> (8 * i));
}

// The bytes of a zero-terminated text field; the field's end when it
// holds no zero.
std::string FieldBytes(const CDocumentFile::Block& block, std::size_t offset, std::size_t size) {
  const BYTE* begin = block.data() + offset;
  const BYTE* end = std::find(begin, begin + size, BYTE{0});
  return std::string(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
}

std::string Reason(int error) { return std::strerror(error); }

TDocFileResult Failure(UINT id, std::string reason = {}) {
  TDocFileResult result;
  result.bOk = FALSE;
  result.nStringId = id;
  result.strReason = std::move(reason);
  return result;
}

// The process's file-creation mask, read without changing it (another
// thread may be creating a file).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}


std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the file they name (which need not exist), so
// that saving replaces the target and keeps the link. FALSE (errno ELOOP)
// after 40 links.
bool ResolveLinks(const std::string& path, std::string* target) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = current;
      return true;
    }
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0) return false;
    link.resize(static_cast<std::size_t>(n));
    current = (!link.empty() && link[0] == '/') ? link : DirectoryOf(current) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

bool WriteAll(int fd, const std::vector<BYTE>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const long n = WriteSome(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads up to `size` bytes; the count read (less at the end of the file),
// -1 with errno on an error.
long ReadUpTo(int fd, BYTE* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, out + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

class CFileCloser {
 public:
  explicit CFileCloser(int fd) : m_fd(fd) {}
  ~CFileCloser() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CFileCloser(const CFileCloser&) = delete;
  CFileCloser& operator=(const CFileCloser&) = delete;

 private:
  int m_fd;
};

bool& UnnamedHook() {
  static bool unnamed = true;
  return unnamed;
}

// Six letters or digits, as mkstemp makes them.
std::string RandomSuffix() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string suffix(6, 'X');
  for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
  return suffix;
}

// ".NAME." and six letters or digits: the temporary file of a save of NAME
// (NAME cut where the whole would pass the folder's limit on a name).
bool IsTemporaryNameOf(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(entry.begin() + static_cast<long>(prefix.size()), entry.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// Removes the temporary files that earlier saves of NAME left in the folder
// when they were killed: files of that name that no save holds locked,
// this user's, regular, and empty or beginning as a document does (anything
// else under such a name is not the program's).
void RemoveLeftTemporaries(const std::string& folder, const std::string& base) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = TemporaryNamePrefix(folder, base, 6);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsTemporaryNameOf(entry->d_name, prefix)) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    CFileCloser closer(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) continue;  // a save is writing it now
    char head[sizeof kMagic];
    if (st.st_size != 0 && (ReadUpTo(fd, reinterpret_cast<BYTE*>(head), sizeof head) != sizeof head ||
                            std::memcmp(head, kMagic, sizeof head) != 0))
      continue;
    struct stat named;
    if (::lstat(path.c_str(), &named) != 0 || named.st_ino != st.st_ino || named.st_dev != st.st_dev)
      continue;
    if (::unlink(path.c_str()) == 0)
      theSyslog.WriteLog(1, TRUE, "removed %s, left by a save that did not end\n", path.c_str());
  }
}

// A temporary file of NAME in the folder, made and locked: the fd, or -1
// with errno. A save that cleared the folder may take a file between its
// making and its lock; another is made then.
int MakeNamedTemporary(const std::string& folder, const std::string& base, std::string* temp) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    *temp = folder + "/" + TemporaryNamePrefix(folder, base, 6) + "XXXXXX";
    const int fd = ::mkostemp(temp->data(), O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
  }
  temp->clear();
  errno = EEXIST;
  return -1;
}

// Gives the unnamed file open as fd a temporary name of NAME in the folder.
bool LinkTemporary(int fd, const std::string& folder, const std::string& base, std::string* temp) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 8; ++attempt) {
    *temp = folder + "/" + TemporaryNamePrefix(folder, base, 6) + RandomSuffix();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp->c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  temp->clear();
  return false;
}

// The bytes of an open file for a loading archive: the header already
// read, then the rest from the descriptor.
class CHeaderThenFile : public CArchive::ISource {
 public:
  CHeaderThenFile(const BYTE* header, std::size_t size, int fd)
      : m_header(header), m_nHeader(size), m_fd(fd) {}
  std::size_t ReadSome(void* out, std::size_t size) override {
    if (m_nUsed < m_nHeader) {
      const std::size_t n = std::min(size, m_nHeader - m_nUsed);
      std::memcpy(out, m_header + m_nUsed, n);
      m_nUsed += n;
      return n;
    }
    const long n = ReadUpTo(m_fd, static_cast<BYTE*>(out), size);
    if (n < 0) throw CFileException(Reason(errno));
    return static_cast<std::size_t>(n);
  }

 private:
  const BYTE* m_header;
  std::size_t m_nHeader;
  std::size_t m_nUsed = 0;
  int m_fd;
};

// The buffer a document of the current data is written into at once: its
// values and a margin for everything else.
std::size_t EstimateStoreSize() {
  std::size_t bytes = 64 * 1024;
  for (const CDataGroup* group : theDataManager.GetGroups()) {
    for (int i = 0; i < group->GetItemCount(); ++i) {
      const CDataItem* item = group->GetItem(i);
      if (item != nullptr) bytes += 256 + static_cast<std::size_t>(item->GetCount()) * sizeof(double);
    }
  }
  return bytes;
}

}  // namespace

std::string TDocFileResult::GetMessage() const {
  if (bOk) return {};
  std::string text = LoadStr(nStringId);
  // A reason may carry a file's bytes: what is shown is valid text.
  if (!strReason.empty()) text += (text.empty() ? "" : "\n") + SanitizeUtf8(strReason);
  return text;
}

CDocumentFile::CDocumentFile() = default;

// ---- the information block ------------------------------------------------

namespace {

struct TFieldPlace {
  std::size_t offset, size;
};

TFieldPlace PlaceOf(CDocumentFile::BlockText field) {
  switch (field) {
    case CDocumentFile::BLOCK_EXPERIMENTER:
      return {CDocumentFile::kExperimenterOffset, CDocumentFile::kExperimenterSize};
    case CDocumentFile::BLOCK_CLASS:
      return {CDocumentFile::kClassOffset, CDocumentFile::kClassSize};
    case CDocumentFile::BLOCK_NAME:
    default:
      return {CDocumentFile::kNameOffset, CDocumentFile::kNameSize};
  }
}

}  // namespace

std::string CDocumentFile::GetBlockText(BlockText field) const {
  const TFieldPlace place = PlaceOf(field);
  return Cp936ToUtf8(FieldBytes(m_block, place.offset, place.size));
}

BOOL CDocumentFile::SetBlockText(BlockText field, const std::string& utf8) {
  if (!IsCp936Representable(utf8)) return FALSE;
  const TFieldPlace place = PlaceOf(field);
  std::string bytes = Utf8ToCp936(utf8);
  // Cut to leave room for the zero, never inside a two-byte character.
  if (bytes.size() > place.size - 1) {
    std::size_t keep = 0;
    while (keep < bytes.size()) {
      const std::size_t width = static_cast<BYTE>(bytes[keep]) >= 0x81 ? 2 : 1;
      if (keep + width > place.size - 1) break;
      keep += width;
    }
    bytes.resize(keep);
  }
  std::fill_n(m_block.begin() + place.offset, place.size, BYTE{0});
  std::copy(bytes.begin(), bytes.end(), m_block.begin() + place.offset);
  return TRUE;
}

// ---- the lock ---------------------------------------------------------------

BOOL CDocumentFile::ComputeDigest(const std::string& passwordBytes, const BYTE* salt,
                                  BYTE* digest) {
  return PKCS5_PBKDF2_HMAC(passwordBytes.data(), static_cast<int>(passwordBytes.size()), salt,
                           static_cast<int>(kSaltSize), kDigestIterations, EVP_sha256(),
                           static_cast<int>(kDigestSize), digest) == 1
             ? TRUE
             : FALSE;
}

std::string CDocumentFile::PlainPasswordBytes() const {
  return FieldBytes(m_block, kLockOffset, kLockSize);
}

BOOL CDocumentFile::MatchPassword(const std::string& utf8) const {
  const BYTE form = m_block[kLockOffset];
  if (utf8.empty() || form == kLockNone) return FALSE;
  // The stored bytes are code page 936 (the Windows program's): a text the
  // code page cannot hold was never stored.
  if (!IsCp936Representable(utf8)) return FALSE;
  const std::string bytes = Utf8ToCp936(utf8);
  if (form == kLockDigest) {
    BYTE digest[kDigestSize];
    if (!ComputeDigest(bytes, m_block.data() + kSaltOffset, digest)) return FALSE;
    return CRYPTO_memcmp(digest, m_block.data() + kDigestOffset, kDigestSize) == 0 ? TRUE : FALSE;
  }
  return bytes == PlainPasswordBytes() ? TRUE : FALSE;
}

BOOL CDocumentFile::WriteDigestForm(const std::string& passwordBytes) {
  BYTE salt[kSaltSize];
  BYTE digest[kDigestSize];
  // A failed random source must not leave a fixed or partly random salt.
  if (!RandomBytes(salt, sizeof salt)) return FALSE;
  if (!ComputeDigest(passwordBytes, salt, digest)) return FALSE;
  std::fill_n(m_block.begin() + kLockOffset, kLockSize, BYTE{0});
  m_block[kLockOffset] = kLockDigest;
  std::copy(salt, salt + kSaltSize, m_block.begin() + kSaltOffset);
  std::copy(digest, digest + kDigestSize, m_block.begin() + kDigestOffset);
  OPENSSL_cleanse(digest, sizeof digest);
  return TRUE;
}

BOOL CDocumentFile::SetPassword(const std::string& utf8, UINT* errorId) {
  if (utf8.empty()) {
    std::fill_n(m_block.begin() + kLockOffset, kLockSize, BYTE{0});
    return TRUE;
  }
  if (!IsCp936Representable(utf8)) {
    if (errorId) *errorId = IDS_PASSWORD_NOT_REPRESENTABLE;
    return FALSE;
  }
  if (!WriteDigestForm(Utf8ToCp936(utf8))) {
    if (errorId) *errorId = IDS_PASSWORD_NO_RANDOM;
    return FALSE;
  }
  return TRUE;
}

void CDocumentFile::SetRandomSource(RandomSource source) { RandomHook() = std::move(source); }

void CDocumentFile::SetWriteFunction(WriteFunction write) { WriteHook() = std::move(write); }

void CDocumentFile::SetUnnamedTemporaries(BOOL unnamed) { UnnamedHook() = unnamed != FALSE; }

// ---- the file through an archive ---------------------------------------------

void CDocumentFile::Serialize(CArchive& ar, IDocumentPages& pages) {
  if (ar.IsStoring())
    Store(ar, pages);
  else
    Load(ar, pages);
}

void CDocumentFile::Store(CArchive& ar, IDocumentPages& pages, BOOL bConvertLock) {
  ar.Write(kMagic, sizeof kMagic);
  ar << static_cast<std::uint32_t>(kCurrentVersion);

  std::fill_n(m_block.begin() + kSensorOffset, kSensorSize, BYTE{0});
  const int sensors = std::min<int>(theCollectManager.GetSensorCount(), kSensorSize);
  for (int i = 0; i < sensors; ++i) {
    const CSensor* sensor = theCollectManager.GetSensorAt(i);
    if (sensor != nullptr) m_block[kSensorOffset + i] = static_cast<BYTE>(sensor->GetType());
  }

  const BYTE form = m_block[kLockOffset];
  if (bConvertLock && form != kLockNone && form != kLockDigest && !WriteDigestForm(PlainPasswordBytes()))
    throw CFileException("the system's random source failed");

  std::string equipment = Utf8ToCp936(m_strEquipment);
  equipment.resize(std::strlen(equipment.c_str()));  // the reader stops at a zero
  PutInt(m_block, kEquipmentLengthOffset, static_cast<std::int32_t>(equipment.size() + 1));
  ar.Write(m_block.data(), m_block.size());
  ar.Write(equipment.c_str(), equipment.size() + 1);

  theSyslog.Serialize(ar);
  theDataManager.Serialize(ar);
  theCollectManager.Serialize(ar);
  theApp.SetRunState(0);

  const int count = pages.GetPageCount();
  ar << static_cast<std::int32_t>(count);
  const int current = pages.GetCurPageIndex();
  for (int i = 0; i < count; ++i) pages.GetPage(i)->SerializePage(ar);
  ar << static_cast<std::int32_t>(current >= 0 && current < count ? current : 0);
  ar << std::string();
}

void CDocumentFile::Load(CArchive& ar, IDocumentPages& pages) {
  char magic[sizeof kMagic];
  if (ar.Remaining() < sizeof magic) throw CBadMagicException();
  ar.Read(magic, sizeof magic);
  if (std::memcmp(magic, kMagic, sizeof magic) != 0) throw CBadMagicException();

  std::uint32_t version;
  ar >> version;
  // Before any part: the part readers gate their fields on it.
  m_dwFileVersion = version;
  ar.SetFileVersion(version);
  theApp.SetDocVersion(version);

  ar.Read(m_block.data(), m_block.size());
  m_strEquipment.clear();
  const std::int32_t length = GetInt(m_block, kEquipmentLengthOffset);
  if (length > 0) {
    ar.EnsureAvailable(static_cast<std::size_t>(length));
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ar.Read(bytes.data(), bytes.size());
    bytes.resize(std::strlen(bytes.c_str()));
    m_strEquipment = Cp936ToUtf8(bytes);
  }
  m_bUnlocked = m_block[kLockOffset] == kLockNone ? TRUE : FALSE;

  theSyslog.Serialize(ar);
  theDataManager.Serialize(ar);
  theCollectManager.Serialize(ar);
  theApp.SetRunState(0);
  // The live time column was read under the controller's settings of before
  // the acquisition part; it takes those of the mode just read, whether or
  // not a main window was told of the mode.
  if (theDataManager.GetGroupCount() > 0) {
    if (CDataItem* time = theDataManager.GetLiveGroup()->FindLastItemOfType(DT_TIME))
      CDataTypeTime::TakeTimeSettings(time);
  }

  std::int32_t count;
  ar >> count;
  pages.GetPage(0)->SerializePage(ar);
  for (std::int32_t i = 1; i < count; ++i) {
    // A damaged count must not make a million page views: each further page
    // needs the bytes of a page part before its view is made.
    if (ar.Remaining() < pages.GetMinPageBytes()) {
      AfxThrowArchiveException(CArchiveException::endOfFile, "page count");
    }
    pages.CreatePage()->SerializePage(ar);
  }
  std::int32_t current;
  ar >> current;
  pages.ActivatePage(current >= 0 && current < pages.GetPageCount() ? current : 0);
  ar.ReadString(m_strTrailing, kMaxTrailingTextBytes, "trailing text");
  // Nothing follows the trailing text in a file of this program or of the
  // Windows one. A few stray bytes (a copy padded to a block) pass, as they
  // always did; a file much larger than the document in it is refused, and
  // is never read to its end.
  if (ar.Remaining() > kMaxBytesAfterDocument) {
    AfxThrowArchiveException(CArchiveException::badValue,
                             std::to_string(ar.Remaining()) + " bytes after the end of the document");
  }
}

// ---- in memory ---------------------------------------------------------------

TDocFileResult CDocumentFile::StoreToBytes(IDocumentPages& pages, std::vector<BYTE>* bytes) {
  try {
    CArchive ar;
    ar.Reserve(EstimateStoreSize());
    Store(ar, pages);
    *bytes = ar.TakeBuffer();
    return {};
  } catch (const std::bad_alloc&) {
    return Failure(IDS_FAILED_TO_SAVE_DOC, Reason(ENOMEM));
  } catch (const CMemoryException&) {
    return Failure(IDS_FAILED_TO_SAVE_DOC, Reason(ENOMEM));
  } catch (const CException& e) {
    return Failure(IDS_FAILED_TO_SAVE_DOC, e.what());
  }
}

TDocFileResult CDocumentFile::LoadFromBytes(const BYTE* data, std::size_t size,
                                            IDocumentPages& pages) {
  // A file that is no document is refused before anything is touched.
  if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0)
    return Failure(IDS_BAD_KAVO_FORMAT);
  CArchive ar(data, size);
  return LoadFromArchive(ar, pages);
}

TDocFileResult CDocumentFile::LoadFromArchive(CArchive& ar, IDocumentPages& pages) {
  // The user's "No" to saving answered replacing the experiment by the
  // file, not losing it to a file that does not read: it is kept until the
  // file has read.
  TSavedState saved;
  TDocFileResult result;
  if (!SaveState(pages, &saved, &result)) return result;
  EmptyContents(pages);
  try {
    Load(ar, pages);
    return result;
  } catch (const CBadMagicException&) {
    result = Failure(IDS_BAD_KAVO_FORMAT);
  } catch (const std::bad_alloc&) {
    result = Failure(IDS_FILE_OUT_OF_MEMORY);
  } catch (const CMemoryException&) {
    result = Failure(IDS_FILE_OUT_OF_MEMORY);
  } catch (const CFileException& e) {
    result = Failure(IDS_FILE_OPEN_ERROR, e.what());  // the file's read failed
  } catch (const CException& e) {
    // An archive error or a reader's own check (a pane naming no window):
    // where the reading stopped, for a refusal that does not say it.
    std::string where = e.what();
    if (where.find("offset ") == std::string::npos)
      where += ", read up to byte " + std::to_string(ar.GetPosition());
    result = Failure(IDS_UNEXPECTED_FILE_FORMAT, where);
  }
  if (!RestoreAfterFailedOpen(saved, pages)) result.bEmptied = TRUE;
  return result;
}

// ---- emptying ------------------------------------------------------------------

void CDocumentFile::EmptyContents(IDocumentPages& pages) {
  pages.ResetPages();
  ReleaseContents();
  ResetStyleSlots();
}

void CDocumentFile::ReleaseContents() {
  // Not deleted with the others under the collector's worker, which runs
  // until the collector closes (at the program's end, after the document).
  theCollectManager.RetireSensorColumns();
  theCollectManager.Reset();
  theDataManager.RemoveAll();
}

void CDocumentFile::NewContents() {
  theSyslog.ForgetDocumentSettings();
  if (theDataManager.GetGroupCount() == 0) theDataManager.CreateLiveGroup();
}

BOOL CDocumentFile::SaveState(IDocumentPages& pages, TSavedState* state, TDocFileResult* result) {
  state->block = m_block;
  state->strEquipment = m_strEquipment;
  state->bUnlocked = m_bUnlocked;
  state->strTrailing = m_strTrailing;
  state->dwFileVersion = m_dwFileVersion;
  state->bLogSettings = theSyslog.HasDocumentSettings();
  state->bAutoIdentify = theCollectManager.GetAutoIdentify();
  try {
    CArchive ar;
    ar.Reserve(EstimateStoreSize());
    Store(ar, pages, FALSE);
    state->contents = ar.TakeBuffer();
    for (const CDataGroup* group : theDataManager.GetGroups()) {
      for (int i = 0; i < group->GetItemCount(); ++i) {
        if (const CDataItem* item = group->GetItem(i))
          state->columns.push_back({item->GetID()->GetGuid(), item->GetSymbol(), item->GetDescription()});
      }
    }
  } catch (const std::bad_alloc&) {
    *result = Failure(IDS_FILE_OUT_OF_MEMORY);
  } catch (const CMemoryException&) {
    *result = Failure(IDS_FILE_OUT_OF_MEMORY);
  } catch (const CException& e) {
    *result = Failure(IDS_FILE_OUT_OF_MEMORY, e.what());
  }
  // The copy's sensor bytes and equipment length are no change of the block.
  m_block = state->block;
  return result->bOk;
}

BOOL CDocumentFile::RestoreAfterFailedOpen(const TSavedState& state, IDocumentPages& pages) {
  EmptyContents(pages);
  BOOL restored = TRUE;
  try {
    CArchive ar(state.contents.data(), state.contents.size());
    Load(ar, pages);
  } catch (const CException& e) {
    restored = FALSE;
    theSyslog.WriteLog(1, TRUE, "The experiment could not be put back after a failed open: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    restored = FALSE;
    theSyslog.WriteLog(1, TRUE, "The experiment could not be put back after a failed open: no memory\n");
  }
  // Not the damaged file's block: a block that read well must not leave
  // the experiment locked with that file's password.
  m_block = state.block;
  m_strEquipment = state.strEquipment;
  m_bUnlocked = state.bUnlocked;
  m_strTrailing = state.strTrailing;
  m_dwFileVersion = restored ? state.dwFileVersion : kCurrentVersion;
  theApp.SetDocVersion(m_dwFileVersion);
  if (!restored) {
    m_strTrailing.clear();
    EmptyContents(pages);
    NewContents();
    return FALSE;
  }
  // The sensor columns renamed by their binding take their names back; a
  // name that another column still holds waits for that one to give it up.
  for (int pass = 0; pass < 2; ++pass) {
    for (const TColumnNames& names : state.columns) {
      CDataID id;
      id.SetGuid(names.id);
      if (CDataItem* item = theDataManager.FindItemById(&id)) {
        item->SetSymbol(names.strSymbol, FALSE);
        item->SetDescription(names.strDescription);
      }
    }
  }
  // The copy carried the log's defaults for a document that had none.
  if (!state.bLogSettings) theSyslog.ForgetDocumentSettings();
  // Emptying turned it off; the sensors read back are those it had found.
  theCollectManager.m_bAutoIdentify = state.bAutoIdentify;
  return TRUE;
}

// ---- files ---------------------------------------------------------------------

TDocFileResult CDocumentFile::SaveFile(const std::string& path, IDocumentPages& pages) {
  std::vector<BYTE> bytes;
  TDocFileResult stored = StoreToBytes(pages, &bytes);
  if (!stored.bOk) return stored;

  std::string target;
  if (!ResolveLinks(path, &target)) return Failure(IDS_FAILED_TO_SAVE_DOC, Reason(errno));
  const std::string folder = DirectoryOf(target);

  struct stat old;
  mode_t mode;
  if (::stat(target.c_str(), &old) == 0) {
    // The rename would replace a file its owner made read-only; writing it
    // in place would have been refused.
    if (S_ISREG(old.st_mode) && ::access(target.c_str(), W_OK) != 0)
      return Failure(IDS_FAILED_TO_SAVE_DOC, Reason(errno));
    mode = old.st_mode & 07777;
  } else if (errno == ENOENT) {
    // Not mkstemp's 0600: a class folder may be shared.
    mode = 0666 & ~CurrentUmask();
  } else {
    return Failure(IDS_FAILED_TO_SAVE_DOC, Reason(errno));
  }

  const std::string base = BaseOf(target);
  RemoveLeftTemporaries(folder, base);

  // The temporary file is held under an exclusive lock from its making to
  // its rename, so that a later save tells it from one a killed save left.
  // An unnamed file, linked in only when it is whole, leaves nothing when
  // the program is killed meanwhile; where the file system has none, the
  // file is named from the start.
  for (const bool unnamed : {UnnamedHook(), false}) {
    std::string temp;
    int fd = -1;
    if (unnamed) {
      fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
      if (fd < 0) continue;
      ::flock(fd, LOCK_EX);  // nobody else can reach the file yet
    } else {
      fd = MakeNamedTemporary(folder, base, &temp);
      if (fd < 0) return Failure(IDS_FAILED_TO_SAVE_DOC, Reason(errno));
    }
    auto fail = [&](int error) {
      if (!temp.empty()) ::unlink(temp.c_str());
      ::close(fd);
      return Failure(IDS_FAILED_TO_SAVE_DOC, Reason(error));
    };
    if (!WriteAll(fd, bytes)) return fail(errno);
    if (::fchmod(fd, mode) != 0) return fail(errno);
    if (::fsync(fd) != 0) return fail(errno);
    if (unnamed && !LinkTemporary(fd, folder, base, &temp)) {
      ::close(fd);
      continue;  // written again under a name
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
    // The lock goes with the close, after the rename.
    if (::close(fd) != 0) return Failure(IDS_FAILED_TO_SAVE_DOC, Reason(errno));
    break;
  }

  // The new name is on the disk only once its folder is.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Failure(IDS_FAILED_TO_SAVE_DOC, Reason(errno));
  CFileCloser closeDir(dir);
  if (::fsync(dir) != 0 && errno != EINVAL) return Failure(IDS_FAILED_TO_SAVE_DOC, Reason(errno));
  return {};
}

TDocFileResult CDocumentFile::OpenFile(const std::string& path, IDocumentPages& pages) {
  // Only a regular file: the open of a FIFO would wait for a writer.
  std::uint64_t fileSize = 0;
  const int fd = OpenRegularFile(path, &fileSize);
  // A reason of the file's own opening or reading names the file.
  const auto named = [&path](std::string reason) { return path + ": " + reason; };
  if (fd < 0) return Failure(IDS_FILE_OPEN_ERROR, named(DescribeFileError(errno)));
  CFileCloser closer(fd);

  // The header first: a large file that is no document is not read.
  BYTE header[kHeaderSize];
  const long got = ReadUpTo(fd, header, sizeof header);
  if (got < 0) return Failure(IDS_FILE_OPEN_ERROR, named(Reason(errno)));
  if (static_cast<std::size_t>(got) < sizeof kMagic ||
      std::memcmp(header, kMagic, sizeof kMagic) != 0)
    return Failure(IDS_BAD_KAVO_FORMAT);

  // Read as the parts ask for it: every length and count is checked
  // against the file's size, and a file much larger than the document in
  // it is refused without being read whole.
  const std::size_t size = static_cast<std::size_t>(
      std::max<std::uint64_t>(fileSize, static_cast<std::uint64_t>(got)));
  CHeaderThenFile source(header, static_cast<std::size_t>(got), fd);
  CArchive ar(source, size);
  TDocFileResult result = LoadFromArchive(ar, pages);
  if (!result.bOk && result.nStringId == IDS_FILE_OPEN_ERROR) result.strReason = named(result.strReason);
  return result;
}
