/*
 * Reads and writes a binary object archive, little-endian on any host. Storing appends to a memory
 * buffer; loading takes bytes from the caller's memory or from a source through a window. Numbers,
 * strings, counts and objects all pass through Write and Read, which enforce the direction, and
 * Read also checks the bytes left. Classes and objects share one running index, which the writing
 * and loading sides must advance in the same order. Bad input ends in an archive exception that
 * says what was wrong.
 */
#include "platform/afx/Archive.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/afx/TextCodec.h"

namespace {

constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
// Announces that a 32-bit tag follows, for class indexes too large for the 16-bit form.
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000;
// The largest index handed out; it leaves bit 31 free for kBigClassTag.
constexpr DWORD kMaxIndex = 0x7FFFFFFE;

constexpr WORD kUtf16Tag = 0xFFFE;

template <class U>
void PutLittle(CArchive& ar, U v) {
  BYTE b[sizeof(U)];
  // Shifting takes the bytes from the value and not from memory, so the host's byte order has no
  // influence: the WORD 0x1234 is written as 34 12.
  for (std::size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<BYTE>(v >> (8 * i));
  ar.Write(b, sizeof b);
}

template <class U>
U GetLittle(CArchive& ar) {
  BYTE b[sizeof(U)];
  ar.Read(b, sizeof b);
  U v = 0;
  // Each byte is widened to U before the shift, because shifting an int by 32 or more would be
  // undefined for the 64-bit types. The outer cast brings a promoted 16-bit result back to U.
  for (std::size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
  return v;
}

}  // namespace

CArchive::CArchive() : m_mode(store) {}

// The bytes are not copied, so they must outlive the archive. A null pointer gives an empty
// archive whatever `size` says.
CArchive::CArchive(const void* data, std::size_t size)
    : m_mode(load), m_in(static_cast<const BYTE*>(data)), m_size(data ? size : 0) {}

// The source is kept by address and must outlive the archive. `size` is the total it is expected
// to deliver; a source that ends sooner makes Pull throw.
CArchive::CArchive(ISource& source, std::size_t size) : m_mode(load), m_size(size), m_pSource(&source) {}

// Compares byte by byte from the lowest upward, each as a signed value, and the first difference
// decides; equal versions count as reached. So 0x0201 is not at least 0x0102: the low bytes 1 and
// 2 decide, although the whole number is larger. A plain integer comparison would give other
// answers.
BOOL CArchive::IsVersionAtLeast(DWORD actual, DWORD wanted) {
  for (int shift = 0; shift < 32; shift += 8) {
    auto a = static_cast<std::int8_t>(actual >> shift & 0xFF);
    auto w = static_cast<std::int8_t>(wanted >> shift & 0xFF);
    if (a != w) return a > w ? TRUE : FALSE;
  }
  return TRUE;
}

BOOL CArchive::IsFileVersionAtLeast(DWORD version) const {
  return IsVersionAtLeast(m_fileVersion, version);
}

void CArchive::Put(const void* p, std::size_t n) {
  if (n == 0) return;
  const BYTE* b = static_cast<const BYTE*>(p);
  m_out.insert(m_out.end(), b, b + n);
}

void CArchive::Write(const void* data, std::size_t size) {
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly);
  Put(data, size);
}

// Lets a caller test a length from the file before allocating for it. It also throws on a storing
// archive, which is how Read refuses the wrong direction.
void CArchive::EnsureAvailable(std::size_t bytes) const {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly);
  if (bytes > Remaining()) {
    AfxThrowArchiveException(CArchiveException::endOfFile,
                             std::to_string(bytes) + " bytes wanted, " +
                                 std::to_string(Remaining()) + " left");
  }
}

void CArchive::Reserve(std::size_t bytes) {
  // Only capacity grows; the contents and position stay, and a loading archive ignores the call.
  if (IsStoring()) m_out.reserve(m_out.size() + bytes);
}

void CArchive::WriteDoubles(const double* values, std::size_t count) {
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly);
  if (count == 0) return;
  // On a little-endian host the array already has the archive's layout, so one block copy writes
  // the same bytes as the loop.
  if constexpr (std::endian::native == std::endian::little) {
    Put(values, count * sizeof(double));
  } else {
    for (std::size_t i = 0; i < count; ++i) *this << values[i];
  }
}

void CArchive::ReadDoubles(double* values, std::size_t count) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly);
  // Compared as a count: count * 8 may not fit a size_t.
  if (count > Remaining() / sizeof(double)) {
    AfxThrowArchiveException(CArchiveException::endOfFile,
                             std::to_string(count) + " values wanted, " +
                                 std::to_string(Remaining()) + " bytes left");
  }
  if constexpr (std::endian::native == std::endian::little) {
    Read(values, count * sizeof(double));
  } else {
    for (std::size_t i = 0; i < count; ++i) *this >> values[i];
  }
}

// The whole size is checked before a byte is copied, so a request beyond the end takes nothing.
// m_pos moves only after the copy has succeeded.
void CArchive::Read(void* data, std::size_t size) {
  EnsureAvailable(size);
  if (size == 0) return;
  if (m_pSource != nullptr)
    ReadFromSource(static_cast<BYTE*>(data), size);
  else
    std::memcpy(data, m_in + m_pos, size);
  m_pos += size;
}

// Serves a read from the window first and goes to the source only for the rest. With 10 bytes
// buffered and 30 wanted, 10 come from the window, which is then refilled and gives 20 more,
// leaving m_nWindowPos at 20.
void CArchive::ReadFromSource(BYTE* out, std::size_t size) {
  const std::size_t buffered = std::min(size, m_window.size() - m_nWindowPos);
  if (buffered > 0) std::memcpy(out, m_window.data() + m_nWindowPos, buffered);
  m_nWindowPos += buffered;
  out += buffered;
  size -= buffered;
  if (size == 0) return;
  // A large rest goes straight to the caller without a second copy. The window is used up at this
  // point, so the next read cannot find old bytes in it.
  if (size >= kSourceChunk) {
    Pull(out, size);
    return;
  }
  // EnsureAvailable has made sure the source holds at least `size` more.
  m_window.resize(std::min(kSourceChunk, m_size - m_nPulled));
  Pull(m_window.data(), m_window.size());
  std::memcpy(out, m_window.data(), size);
  m_nWindowPos = size;
}

void CArchive::Pull(BYTE* out, std::size_t size) {
  // A source may deliver less than asked, so the loop goes on until the request is full; a return
  // of 0 is taken as its end.
  for (std::size_t done = 0; done < size;) {
    const std::size_t n = m_pSource->ReadSome(out + done, size - done);
    if (n == 0) {
      // m_nPulled is raised only after the loop, so the bytes of this call are subtracted
      // separately: with a size of 100, 60 pulled before and 10 now, the file ends 30 bytes early.
      AfxThrowArchiveException(CArchiveException::endOfFile,
                               "the file ends " + std::to_string(m_size - m_nPulled - done) +
                                   " bytes before its size");
    }
    done += n;
  }
  m_nPulled += size;
}

CArchive& CArchive::operator<<(BYTE v) { PutLittle(*this, v); return *this; }
// Signed values go out through the unsigned type of the same width, which keeps their bits: -2 as
// 16 bits is FE FF.
CArchive& CArchive::operator<<(std::int8_t v) { PutLittle(*this, static_cast<BYTE>(v)); return *this; }
CArchive& CArchive::operator<<(WORD v) { PutLittle(*this, v); return *this; }
CArchive& CArchive::operator<<(std::int16_t v) { PutLittle(*this, static_cast<WORD>(v)); return *this; }
CArchive& CArchive::operator<<(std::int32_t v) { PutLittle(*this, static_cast<DWORD>(v)); return *this; }
CArchive& CArchive::operator<<(std::uint32_t v) { PutLittle(*this, v); return *this; }
CArchive& CArchive::operator<<(std::int64_t v) { PutLittle(*this, static_cast<std::uint64_t>(v)); return *this; }
CArchive& CArchive::operator<<(std::uint64_t v) { PutLittle(*this, v); return *this; }

CArchive& CArchive::operator<<(float v) {
  std::uint32_t bits;
  // The bit pattern is copied, not converted, so the value returns exactly; memcpy avoids reading
  // the float through a pointer of another type.
  std::memcpy(&bits, &v, sizeof bits);
  PutLittle(*this, bits);
  return *this;
}

CArchive& CArchive::operator<<(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutLittle(*this, bits);
  return *this;
}

CArchive& CArchive::operator>>(BYTE& v) { v = GetLittle<BYTE>(*this); return *this; }
CArchive& CArchive::operator>>(std::int8_t& v) { v = static_cast<std::int8_t>(GetLittle<BYTE>(*this)); return *this; }
CArchive& CArchive::operator>>(WORD& v) { v = GetLittle<WORD>(*this); return *this; }
CArchive& CArchive::operator>>(std::int16_t& v) { v = static_cast<std::int16_t>(GetLittle<WORD>(*this)); return *this; }
CArchive& CArchive::operator>>(std::int32_t& v) { v = static_cast<std::int32_t>(GetLittle<DWORD>(*this)); return *this; }
CArchive& CArchive::operator>>(std::uint32_t& v) { v = GetLittle<DWORD>(*this); return *this; }
CArchive& CArchive::operator>>(std::int64_t& v) { v = static_cast<std::int64_t>(GetLittle<std::uint64_t>(*this)); return *this; }
CArchive& CArchive::operator>>(std::uint64_t& v) { v = GetLittle<std::uint64_t>(*this); return *this; }

CArchive& CArchive::operator>>(float& v) {
  std::uint32_t bits = GetLittle<std::uint32_t>(*this);
  std::memcpy(&v, &bits, sizeof v);
  return *this;
}

CArchive& CArchive::operator>>(double& v) {
  std::uint64_t bits = GetLittle<std::uint64_t>(*this);
  std::memcpy(&v, &bits, sizeof v);
  return *this;
}

// ---- strings ----------------------------------------------------------

namespace {

// The escalating length form: one byte below 0xFF; else 0xFF and a 16-bit
// length below 0xFFFE; else 0xFF, 0xFFFF and a 32-bit length.
void WriteStringLength(CArchive& ar, std::size_t length) {
  // The longest form has a 32-bit length, so a larger one cannot be expressed.
  if (length > 0xFFFFFFFFu) {
    AfxThrowArchiveException(CArchiveException::badValue, "string longer than 4 GiB");
  }
  // 254 is written FE, 255 as FF FF 00, and 65534 as FF FF FF FE FF 00 00. The 16-bit form stops
  // below 0xFFFE because the reader takes that value for the UTF-16 tag.
  if (length < 0xFF) {
    ar << static_cast<BYTE>(length);
  } else if (length < 0xFFFE) {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
  } else {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF)
       << static_cast<std::uint32_t>(length);
  }
}

}  // namespace

namespace {

// The escalating length after its first byte. With `utf16Tag`, the 16-bit
// value 0xFFFE is the UTF-16 tag: utf16 is set and a second length in the
// same form follows, counting UTF-16 units.
std::uint32_t ReadLength(CArchive& ar, BYTE first, bool utf16Tag, bool* utf16) {
  if (first < 0xFF) return first;
  WORD w;
  ar >> w;
  if (utf16Tag && w == kUtf16Tag) {
    *utf16 = true;
    BYTE again;
    ar >> again;
    // The second length is read with the tag switched off, so the recursion ends here and the null
    // pointer is never written through. FF FE FF 03 thus means three UTF-16 units.
    return ReadLength(ar, again, false, nullptr);
  }
  if (w < 0xFFFF) return w;
  std::uint32_t d;
  ar >> d;
  return d;
}

}  // namespace

// Without the tag, 0xFFFE is an ordinary length here, unlike in ReadRawString.
std::uint32_t CArchive::ReadStringLength(BYTE first) {
  return ReadLength(*this, first, false, nullptr);
}

// Writes the bytes as given, so the caller must have encoded them already; operator<< converts
// from UTF-8 first.
void CArchive::WriteStringBytes(const std::string& bytes) {
  WriteStringLength(*this, bytes.size());
  Write(bytes.data(), bytes.size());
}

namespace {

// Reads an archive string: the bytes of a code-page string, or the UTF-16LE
// units of a tagged one (utf16 set). Its length is checked against
// maxBytes (with `field` and the offset named) and against the bytes left
// before anything is allocated.
std::string ReadRawString(CArchive& ar, bool& utf16, std::size_t maxBytes = SIZE_MAX,
                          const std::string& field = {}) {
  utf16 = false;
  // Taken before the length is read, so that a message points at the start of the string.
  const std::size_t at = ar.GetPosition();
  BYTE first;
  ar >> first;
  std::uint32_t length = ReadLength(ar, first, true, &utf16);
  // A tagged length counts units of two bytes: 3 units are 6 bytes. The limit below therefore
  // applies to bytes, not characters.
  std::size_t bytes = static_cast<std::size_t>(length) * (utf16 ? 2 : 1);
  if (bytes > maxBytes) {
    AfxThrowArchiveException(CArchiveException::badValue,
                             field + " length " + std::to_string(bytes) + " at offset " +
                                 std::to_string(at) + " (at most " + std::to_string(maxBytes) + ")");
  }
  ar.EnsureAvailable(bytes);
  std::string s(bytes, '\0');
  ar.Read(s.data(), bytes);
  return s;
}

}  // namespace

std::string CArchive::ReadStringBytes() { return ReadStringBytes(SIZE_MAX, {}); }

// The result is in code page 936 whichever form the file used; ReadString gives UTF-8 from the
// same two forms.
std::string CArchive::ReadStringBytes(std::size_t maxBytes, const std::string& field) {
  bool utf16;
  std::string s = ReadRawString(*this, utf16, maxBytes, field);
  if (utf16) return Utf8ToCp936(Utf16LeToUtf8(s));
  return s;  // moved out, not copied
}

void CArchive::ReadString(std::string& utf8, std::size_t maxBytes, const std::string& field) {
  bool utf16;
  std::string s = ReadRawString(*this, utf16, maxBytes, field);
  utf8 = utf16 ? Utf16LeToUtf8(s) : Cp936ToUtf8(s);
}

CArchive& CArchive::operator<<(const std::string& utf8) {
  // Strings are stored in the code-page form, so the UTF-16 tag is understood on reading but not
  // written.
  WriteStringBytes(Utf8ToCp936(utf8));
  return *this;
}

CArchive& CArchive::operator>>(std::string& utf8) {
  ReadString(utf8, SIZE_MAX, {});
  return *this;
}

// ---- counts -----------------------------------------------------------

void CArchive::WriteCount(std::uint32_t count) {
  // 65534 takes one WORD, FE FF, while 65535 is written FF FF FF FF 00 00: the value 0xFFFF is
  // given up as the mark of the long form. 0xFFFE has no special meaning in a count.
  if (count < 0xFFFF) {
    *this << static_cast<WORD>(count);
  } else {
    *this << static_cast<WORD>(0xFFFF) << count;
  }
}

// minElementBytes is the least room one element takes in the archive. A count of 1000 with 8 bytes
// each is refused unless 8000 bytes are left, so a damaged count cannot drive a huge allocation or
// loop. With 0 the check has no effect.
std::uint32_t CArchive::ReadCount(std::size_t minElementBytes) {
  WORD w;
  *this >> w;
  std::uint32_t count = w;
  if (w == 0xFFFF) *this >> count;
  // 32-bit count times a small element size cannot overflow 64 bits.
  std::uint64_t need = static_cast<std::uint64_t>(count) * minElementBytes;
  if (need > Remaining()) {
    AfxThrowArchiveException(CArchiveException::endOfFile,
                             "count " + std::to_string(count) + " exceeds the data left");
  }
  return count;
}

std::uint32_t CArchive::ReadCount(std::size_t minElementBytes, std::uint32_t maxCount,
                                  const std::string& field) {
  const std::size_t at = GetPosition();
  WORD w;
  *this >> w;
  std::uint32_t count = w;
  if (w == 0xFFFF) *this >> count;
  // The caller's limit comes first, so a count that breaks both rules is reported as a bad value
  // rather than as the end of the file.
  if (count > maxCount) {
    AfxThrowArchiveException(CArchiveException::badValue,
                             field + " " + std::to_string(count) + " at offset " + std::to_string(at) +
                                 " (at most " + std::to_string(maxCount) + ")");
  }
  if (static_cast<std::uint64_t>(count) * minElementBytes > Remaining()) {
    AfxThrowArchiveException(CArchiveException::endOfFile,
                             field + " " + std::to_string(count) + " at offset " + std::to_string(at) +
                                 " exceeds the data left");
  }
  return count;
}

// ---- objects and classes ----------------------------------------------

namespace {

// A file's bytes as a refusal shows them: printable ASCII as it is, a
// backslash doubled, every other byte as its hex escape. What the file
// holds is not known to be text, and a message must be.
std::string ShownBytes(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(bytes.size());
  // Unsigned, so that bytes of 0x80 and above do not turn negative and index before kHex.
  for (unsigned char c : bytes) {
    if (c == '\\') {
      shown += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0x0F];
    }
  }
  return shown;
}

// Gives out the next index for a class or an object and throws before the numbers could reach the
// class bit.
std::uint32_t TakeIndex(std::uint32_t& next) {
  if (next > kMaxIndex) AfxThrowArchiveException(CArchiveException::badIndex, "too many objects");
  return next++;
}

}  // namespace

// Writes the class tag of an object and counts the object too. Starting from index 1, the first
// object of a class writes the schema and name, giving the class 1 and the object 2. A second
// object of that class writes only 0x8001 and takes 3. The caller must write the object's body
// next.
void CArchive::WriteClass(const CRuntimeClass* cls) {
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly);
  if (cls == nullptr || cls->m_wSchema == 0xFFFF || cls->m_lpszClassName == nullptr) {
    AfxThrowArchiveException(CArchiveException::badClass,
                             cls && cls->m_lpszClassName ? cls->m_lpszClassName : "(null)");
  }
  auto it = m_storedClasses.find(cls);
  if (it != m_storedClasses.end()) {
    // Index 0x7FFF needs the long form as well, since 0x8000 | 0x7FFF is 0xFFFF, the new-class
    // tag.
    if (it->second < kBigObjectTag) {
      *this << static_cast<WORD>(kClassTag | it->second);
    } else {
      *this << kBigObjectTag << static_cast<std::uint32_t>(kBigClassTag | it->second);
    }
  } else {
    std::size_t nameLength = std::strlen(cls->m_lpszClassName);
    *this << kNewClassTag << cls->m_wSchema << static_cast<WORD>(nameLength);
    // The name goes out without a terminating zero; its length stands before it.
    Write(cls->m_lpszClassName, nameLength);
    m_storedClasses.emplace(cls, TakeIndex(m_nextIndex));
  }
  // Objects use up a number although no reference to one is written; without this step the class
  // indexes would no longer agree with those ReadClass assigns.
  TakeIndex(m_nextIndex);  // the object that follows
}

void CArchive::WriteObject(const CObject* obj) {
  if (obj == nullptr) {
    // A null object does not pass through WriteClass, whose direction check is therefore made
    // here. It takes no index, and ReadClass takes none for it either.
    if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly);
    *this << kNullTag;
    return;
  }
  WriteClass(obj->GetRuntimeClass());
  // Serialize is not const in the class library's design; storing leaves
  // the object unchanged.
  const_cast<CObject*>(obj)->Serialize(*this);
}

// Reads a class tag and returns the class, leaving the archive at the start of the object's body,
// or returns null for a null object. With `required`, the class must be that one or derived from
// it.
const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* required) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly);
  WORD tag;
  *this >> tag;
  const CRuntimeClass* cls = nullptr;
  if (tag == kNewClassTag) {
    WORD schema, nameLength;
    *this >> schema >> nameLength;
    EnsureAvailable(nameLength);
    std::string name(nameLength, '\0');
    Read(name.data(), nameLength);
    cls = FindRuntimeClass(name);
    if (cls == nullptr) AfxThrowArchiveException(CArchiveException::badClass, ShownBytes(name));
    // Refused here, before any object is made: a class without a creation function could not be
    // instantiated by ReadObject.
    if (cls->m_wSchema == 0xFFFF || cls->m_pfnCreateObject == nullptr) {
      AfxThrowArchiveException(CArchiveException::badClass, ShownBytes(name) + " is not serialisable");
    }
    // The schema must match exactly; older ones are not converted.
    if (schema != cls->m_wSchema) {
      AfxThrowArchiveException(CArchiveException::badSchema,
                               ShownBytes(name) + " schema " + std::to_string(schema));
    }
    // The class takes its number before the object does, as in WriteClass.
    m_loadedClasses.emplace(TakeIndex(m_nextIndex), cls);
  } else {
    std::uint32_t objTag;
    if (tag == kBigObjectTag) {
      *this >> objTag;
    } else {
      // Brings the short tag into the 32-bit form, the class bit moving from 15 to 31: 0x8001
      // becomes 0x80000001. The code below then handles both forms alike.
      objTag = static_cast<std::uint32_t>(tag & kClassTag) << 16 | (tag & ~kClassTag & 0xFFFF);
    }
    if ((objTag & kBigClassTag) == 0) {
      if (objTag == 0) return nullptr;
      // This program never writes a second reference to an object.
      AfxThrowArchiveException(CArchiveException::badIndex,
                               "object reference " + std::to_string(objTag));
    }
    // Only class indexes are in the map, so a tag that gives an object's number is refused.
    auto it = m_loadedClasses.find(objTag & ~kBigClassTag);
    if (it == m_loadedClasses.end()) {
      AfxThrowArchiveException(CArchiveException::badIndex,
                               "class index " + std::to_string(objTag & ~kBigClassTag));
    }
    cls = it->second;
  }
  if (required != nullptr && !cls->IsDerivedFrom(required)) {
    AfxThrowArchiveException(CArchiveException::badClass,
                             std::string(cls->m_lpszClassName) + " is not a " +
                                 required->m_lpszClassName);
  }
  TakeIndex(m_nextIndex);  // the object whose body follows
  return cls;
}

CObject* CArchive::ReadObject(const CRuntimeClass* required) {
  const CRuntimeClass* cls = ReadClass(required);
  if (cls == nullptr) return nullptr;
  // Held here so that the object is freed if Serialize throws; on success the caller receives it
  // and must delete it.
  std::unique_ptr<CObject> obj(cls->CreateObject());
  if (!obj) AfxThrowArchiveException(CArchiveException::badClass, cls->m_lpszClassName);
  // The body may contain further objects, which take their indexes from the same sequence as they
  // are read.
  obj->Serialize(*this);
  return obj.release();
}
