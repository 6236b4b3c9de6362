// The archive: the class library's binary serialisation, byte-exact.
//
// Storing appends to an in-memory buffer (the caller writes it to a file);
// loading reads from a byte buffer the caller holds, or from a source of a
// known size (a file) in pieces as the readers ask for them. Either way
// every length and count is checked against the bytes that remain before
// anything is allocated, and a file is read no further than its document. Integers and doubles are
// little-endian. Strings are UTF-8 in memory and code page 936 on the wire.
//
// Wire format:
//   string  length < 255: one byte; < 0xFFFE: 0xFF + 16-bit; else 0xFF,
//           0xFFFF + 32-bit; then the bytes. Reading also accepts 0xFF 0xFFFE
//           (UTF-16 tag) + a length in the same escalating form counting
//           UTF-16 units, then UTF-16LE text.
//   count   16-bit when below 0xFFFF, else 0xFFFF + 32-bit.
//   object  0x0000 null; 0xFFFF new class (16-bit schema, 16-bit name
//           length, ASCII name) then the body; 0x8000|index a class seen
//           before; index >= 0x7FFF: 0x7FFF + 32-bit (0x80000000 for a class).
//           Classes and objects share one index counter starting at 1. A
//           back reference to an object is never written and refused on read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/Exceptions.h"
#include "platform/afx/Object.h"
#include "platform/afx/WinTypes.h"

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };

  // An archive for storing into its own buffer.
  CArchive();
  // An archive for loading from data[0..size); the bytes must outlive it.
  CArchive(const void* data, std::size_t size);

  // Where a loading archive takes the bytes of a file from.
  class ISource {
   public:
    virtual ~ISource() = default;
    // Up to `size` bytes into `out`: how many were read, 0 at the end.
    // A read error throws CFileException.
    virtual std::size_t ReadSome(void* out, std::size_t size) = 0;
  };
  // An archive for loading the `size` bytes of `source`, read as the
  // loading asks for them (a count's values straight into their place,
  // small fields through a buffer of kSourceChunk bytes); a source that
  // ends before `size` fails the read as the end of the file. The source
  // must outlive the archive.
  CArchive(ISource& source, std::size_t size);
  static constexpr std::size_t kSourceChunk = 64 * 1024;
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsStoring() const { return m_mode == store; }
  bool IsLoading() const { return m_mode == load; }

  // The stored bytes (storing archives).
  const std::vector<BYTE>& GetBuffer() const { return m_out; }
  // Hands the stored bytes over without a copy; the archive is empty after.
  std::vector<BYTE> TakeBuffer() { return std::move(m_out); }
  // Bytes not yet read (loading archives).
  std::size_t Remaining() const { return m_size - m_pos; }
  std::size_t GetPosition() const { return IsStoring() ? m_out.size() : m_pos; }

  // The file version of the document being read or written, so readers can
  // gate later fields on it. 0x02000104 (4.1.0.2) unless set.
  void SetFileVersion(DWORD version) { m_fileVersion = version; }
  DWORD GetFileVersion() const { return m_fileVersion; }
  // Versions compare byte by byte from the low byte, each byte signed.
  BOOL IsFileVersionAtLeast(DWORD version) const;
  static BOOL IsVersionAtLeast(DWORD actual, DWORD wanted);

  // Raw bytes. Read throws CArchiveException(endOfFile) when fewer remain.
  void Write(const void* data, std::size_t size);
  void Read(void* data, std::size_t size);
  // Throws endOfFile unless at least `bytes` remain (loading).
  void EnsureAvailable(std::size_t bytes) const;
  // Storing: room for `bytes` more without growing the buffer again (a
  // large document is written in one allocation).
  void Reserve(std::size_t bytes);

  // Runs of doubles, the same bytes as that many `<<` / `>>` of a double,
  // written and read in one step (the values of a data column).
  void WriteDoubles(const double* values, std::size_t count);
  void ReadDoubles(double* values, std::size_t count);

  CArchive& operator<<(BYTE v);
  CArchive& operator<<(std::int8_t v);
  CArchive& operator<<(WORD v);
  CArchive& operator<<(std::int16_t v);
  CArchive& operator<<(std::int32_t v);
  CArchive& operator<<(std::uint32_t v);
  CArchive& operator<<(std::int64_t v);
  CArchive& operator<<(std::uint64_t v);
  CArchive& operator<<(float v);
  CArchive& operator<<(double v);
  CArchive& operator<<(const std::string& utf8);   // archive string, CP936
  CArchive& operator<<(const char* utf8) { return *this << std::string(utf8); }

  CArchive& operator>>(BYTE& v);
  CArchive& operator>>(std::int8_t& v);
  CArchive& operator>>(WORD& v);
  CArchive& operator>>(std::int16_t& v);
  CArchive& operator>>(std::int32_t& v);
  CArchive& operator>>(std::uint32_t& v);
  CArchive& operator>>(std::int64_t& v);
  CArchive& operator>>(std::uint64_t& v);
  CArchive& operator>>(float& v);
  CArchive& operator>>(double& v);
  CArchive& operator>>(std::string& utf8);

  // Archive strings of raw bytes (no code-page conversion).
  void WriteStringBytes(const std::string& bytes);
  std::string ReadStringBytes();
  // The same with the bound the field's use allows: a string of more than
  // maxBytes stored bytes throws badValue naming `field` and its offset,
  // before anything is allocated.
  std::string ReadStringBytes(std::size_t maxBytes, const std::string& field);
  void ReadString(std::string& utf8, std::size_t maxBytes, const std::string& field);

  // Element counts. ReadCount checks count * minElementBytes against the
  // bytes that remain and throws endOfFile when the file cannot hold them.
  void WriteCount(std::uint32_t count);
  std::uint32_t ReadCount(std::size_t minElementBytes = 1);
  // A count with the bound its use allows as well: above maxCount it throws
  // badValue naming `field` and the count's offset, before anything else
  // is read.
  std::uint32_t ReadCount(std::size_t minElementBytes, std::uint32_t maxCount,
                          const std::string& field);

  // Objects with their class. WriteObject writes null as the null tag, a new
  // class with its schema and name, then calls obj->Serialize(*this).
  // ReadObject creates an object of the named registered class, which must
  // derive from `required` (may be null for any) and carry its schema, then
  // calls Serialize; null for the null tag. The caller owns the result.
  // Errors: badClass (unknown name or wrong kind), badSchema, badIndex.
  void WriteObject(const CObject* obj);
  CObject* ReadObject(const CRuntimeClass* required);

  // Reads the class part only (as the class library's ReadClass): the class
  // of the next object, or null for a null tag; the object's index is
  // reserved and the caller reads its body.
  const CRuntimeClass* ReadClass(const CRuntimeClass* required);
  // Writes the class part only; like ReadClass it takes the object's index,
  // and the caller writes the body.
  void WriteClass(const CRuntimeClass* cls);

 private:
  void Put(const void* p, std::size_t n);
  std::uint32_t ReadStringLength(BYTE first);
  void ReadFromSource(BYTE* out, std::size_t size);
  void Pull(BYTE* out, std::size_t size);

  Mode m_mode;
  std::vector<BYTE> m_out;
  const BYTE* m_in = nullptr;
  std::size_t m_size = 0;
  std::size_t m_pos = 0;
  // Loading from a source: the bytes taken from it so far, and those of
  // them not yet read.
  ISource* m_pSource = nullptr;
  std::size_t m_nPulled = 0;
  std::vector<BYTE> m_window;
  std::size_t m_nWindowPos = 0;
  DWORD m_fileVersion = 0x02000104;

  // One shared index counter for classes and objects, starting at 1.
  std::uint32_t m_nextIndex = 1;
  std::map<const CRuntimeClass*, std::uint32_t> m_storedClasses;
  std::map<std::uint32_t, const CRuntimeClass*> m_loadedClasses;
};

template <class T>
T* ReadObjectAs(CArchive& ar) {
  CObject* obj = ar.ReadObject(T::GetThisClass());
  return static_cast<T*>(obj);
}
