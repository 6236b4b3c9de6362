#include "platform/afx/TextCodec.h"

#include <errno.h>
#include <iconv.h>

#include <mutex>
#include <stdexcept>

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Decodes one UTF-8 sequence at text[pos]. On success returns the code point
// and advances pos past it; on an invalid or truncated sequence returns -1
// and advances pos past the bytes that began it (at least one), so each bad
// sequence is replaced once.
long DecodeUtf8(const std::string& text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int length;
  long cp;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;   // overlong
    if (b0 == 0xED) hi = 0x9F;   // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;   // overlong
    if (b0 == 0xF4) hi = 0x8F;   // above U+10FFFF
  } else {
    ++pos;
    return -1;
  }
  std::size_t i = pos + 1;
  for (int k = 1; k < length; ++k, ++i) {
    if (i >= text.size()) {
      pos = i;
      return -1;
    }
    unsigned char b = byte(i);
    unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) {
      pos = i;
      return -1;
    }
    cp = cp << 6 | (b & 0x3F);
  }
  pos = i;
  return cp;
}

void AppendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// One conversion descriptor per direction and thread: iconv descriptors
// carry state and must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
    if (m_cd == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(m_cd); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts input[pos..) until the end or the first byte sequence that
  // does not convert; appends the result to out and advances pos. Returns
  // TRUE when the whole input was converted.
  bool Run(const std::string& input, std::size_t& pos, std::string& out) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[1024];
    while (pos < input.size()) {
      char* in = const_cast<char*>(input.data()) + pos;
      std::size_t inLeft = input.size() - pos;
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      std::size_t rc = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
      int error = errno;
      out.append(buffer, outPtr);
      pos = input.size() - inLeft;
      if (rc != static_cast<std::size_t>(-1)) continue;
      if (error != E2BIG) return false;
    }
    // Flush any shift state (none for these encodings, but harmless).
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, outPtr);
    return true;
  }

 private:
  iconv_t m_cd;
};

Converter& ToCp936() {
  thread_local Converter c("CP936", "UTF-8");
  return c;
}

Converter& FromCp936() {
  thread_local Converter c("UTF-8", "CP936");
  return c;
}

// TRUE when the CP936 bytes decode back to exactly `utf8`.
bool ComesBack(const std::string& bytes, const std::string& utf8) {
  std::string back;
  back.reserve(utf8.size());
  std::size_t pos = 0;
  return FromCp936().Run(bytes, pos, back) && back == utf8;
}

// One character at a time: each becomes its CP936 bytes only when they
// decode back to it, else "?". Returns TRUE when something was replaced.
bool ConvertEachChar(const std::string& utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  bool lossy = false;
  std::string one, bytes;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    const long cp = DecodeUtf8(utf8, pos);
    if (cp >= 0 && cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    bool kept = false;
    if (cp >= 0) {
      one.assign(utf8, start, pos - start);
      bytes.clear();
      std::size_t at = 0;
      kept = ToCp936().Run(one, at, bytes) && !bytes.empty() && ComesBack(bytes, one);
    }
    if (kept) {
      out += bytes;
    } else {
      out += '?';
      lossy = true;
    }
  }
  return lossy;
}

// UTF-8 to CP936 with "?" for what CP936 cannot hold (and for invalid
// UTF-8). Returns TRUE when something was replaced.
//
// iconv drops some characters without an error (the tag characters
// U+E0000 to U+E007F convert to nothing), so a text counts as converted
// only when its bytes decode back to it; otherwise it is converted again
// character by character and what does not come back becomes "?".
bool ConvertToCp936(const std::string& utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  std::size_t pos = 0;
  if (ToCp936().Run(utf8, pos, out) && ComesBack(out, utf8)) return false;
  return ConvertEachChar(utf8, out);
}

struct LossHandler {
  std::mutex lock;
  std::function<void(const std::string&)> handler;
};

LossHandler& TheLossHandler() {
  static LossHandler h;
  return h;
}

thread_local bool t_inLossHandler = false;

void ReportLoss(const std::string& text) {
  if (t_inLossHandler) return;
  std::function<void(const std::string&)> handler;
  {
    LossHandler& h = TheLossHandler();
    std::lock_guard<std::mutex> guard(h.lock);
    handler = h.handler;
  }
  if (!handler) return;
  t_inLossHandler = true;
  try {
    handler(text);
  } catch (...) {
    t_inLossHandler = false;
    throw;
  }
  t_inLossHandler = false;
}

bool IsGbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsGbkTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

}  // namespace

std::string Utf8ToCp936(const std::string& utf8, bool* lossy) {
  std::string out;
  bool lost = ConvertToCp936(utf8, out);
  if (lossy) *lossy = lost;
  if (lost) ReportLoss(utf8);
  return out;
}

std::string Cp936ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  std::size_t pos = 0;
  while (!FromCp936().Run(bytes, pos, out)) {
    // A well-formed two-byte pair that maps to nothing is one bad
    // character; otherwise only the byte that cannot start one is skipped,
    // so a following ASCII byte is kept.
    unsigned char b = static_cast<unsigned char>(bytes[pos]);
    bool pair = IsGbkLead(b) && pos + 1 < bytes.size() &&
                IsGbkTrail(static_cast<unsigned char>(bytes[pos + 1]));
    pos += pair ? 2 : 1;
    out += kReplacement;
  }
  return out;
}

std::string Utf16LeToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  const auto unit = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[2 * i])) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
  };
  for (std::size_t i = 0; i < units; ++i) {
    unsigned u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += kReplacement;
    } else {
      AppendUtf8(out, u);
    }
  }
  if (bytes.size() % 2 != 0) out += kReplacement;
  return out;
}

std::string Utf8ToUtf16Le(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  const auto put = [&](unsigned long u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8 & 0xFF);
  };
  for (std::size_t pos = 0; pos < utf8.size();) {
    long cp = DecodeUtf8(utf8, pos);
    if (cp < 0) cp = 0xFFFD;
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(static_cast<unsigned long>(cp));
    }
  }
  return out;
}

std::string SanitizeUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t start = pos;
    if (DecodeUtf8(text, pos) < 0) {
      out += kReplacement;
    } else {
      out.append(text, start, pos - start);
    }
  }
  return out;
}

bool IsCp936Representable(const std::string& utf8) {
  std::string out;
  return !ConvertToCp936(utf8, out);
}

std::size_t Cp936Length(const std::string& utf8) {
  std::string out;
  ConvertToCp936(utf8, out);
  return out.size();
}

void SetTextLossHandler(std::function<void(const std::string&)> handler) {
  LossHandler& h = TheLossHandler();
  std::lock_guard<std::mutex> guard(h.lock);
  h.handler = std::move(handler);
}
