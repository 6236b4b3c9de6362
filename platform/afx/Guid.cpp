/*
 * Converts a GUID between its fields, the 16 bytes of Windows memory and the braced text, and
 * makes random ones with libuuid. Two byte orders meet here: ToBytes and FromBytes put the low
 * byte of Data1 to Data3 first, while parsed text and libuuid's bytes have the high byte first and
 * go through FromRfcBytes. Mixing them up gives a well-formed but different GUID.
 */
#include "platform/afx/Guid.h"

#include <uuid/uuid.h>

#include <cstdio>
#include <cstring>

std::array<BYTE, 16> GUID::ToBytes() const {
  std::array<BYTE, 16> b{};
  for (int i = 0; i < 4; ++i) b[i] = static_cast<BYTE>(Data1 >> (8 * i));
  b[4] = static_cast<BYTE>(Data2);
  b[5] = static_cast<BYTE>(Data2 >> 8);
  b[6] = static_cast<BYTE>(Data3);
  b[7] = static_cast<BYTE>(Data3 >> 8);
  std::memcpy(&b[8], Data4, 8);
  return b;
}

GUID GUID::FromBytes(const BYTE bytes[16]) {
  GUID g;
  // The cast comes before the shift because a BYTE is promoted to int, where a top byte of 0x80 or
  // more shifted by 24 would reach the sign bit.
  g.Data1 = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
            static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
  g.Data2 = static_cast<WORD>(bytes[4] | bytes[5] << 8);
  g.Data3 = static_cast<WORD>(bytes[6] | bytes[7] << 8);
  std::memcpy(g.Data4, bytes + 8, 8);
  return g;
}

bool GUID::IsNull() const { return *this == GUID(); }

bool GUID::operator==(const GUID& o) const {
  return Data1 == o.Data1 && Data2 == o.Data2 && Data3 == o.Data3 &&
         std::memcmp(Data4, o.Data4, 8) == 0;
}

// Data1 to Data3 compare as numbers, so this order is not that of the ToBytes bytes: Data1 0x100
// sorts after 0x01, though its first byte in memory is 0.
bool GUID::operator<(const GUID& o) const {
  if (Data1 != o.Data1) return Data1 < o.Data1;
  if (Data2 != o.Data2) return Data2 < o.Data2;
  if (Data3 != o.Data3) return Data3 < o.Data3;
  return std::memcmp(Data4, o.Data4, 8) < 0;
}

std::string GUID::ToString() const {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(Data1), static_cast<unsigned>(Data2),
                static_cast<unsigned>(Data3), Data4[0], Data4[1], Data4[2], Data4[3],
                Data4[4], Data4[5], Data4[6], Data4[7]);
  return text;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The RFC byte order (libuuid's, and the order of the text form): Data1 to
// Data3 as big-endian numbers, then Data4 byte by byte.
GUID FromRfcBytes(const BYTE be[16]) {
  GUID g;
  g.Data1 = static_cast<DWORD>(be[0]) << 24 | static_cast<DWORD>(be[1]) << 16 |
            static_cast<DWORD>(be[2]) << 8 | be[3];
  g.Data2 = static_cast<WORD>(be[4] << 8 | be[5]);
  g.Data3 = static_cast<WORD>(be[6] << 8 | be[7]);
  std::memcpy(g.Data4, be + 8, 8);
  return g;
}

}  // namespace

// Braces come off only as a pair around 36 characters. `out` is written only on success.
BOOL GUID::FromString(const std::string& text, GUID& out) {
  std::string s = text;
  if (s.size() == 38 && s.front() == '{' && s.back() == '}') {
    s = s.substr(1, 36);
  }
  if (s.size() != 36) return FALSE;
  BYTE be[16];
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != '-') return FALSE;
      continue;
    }
    int hi = HexValue(s[i]);
    int lo = i + 1 < s.size() ? HexValue(s[i + 1]) : -1;
    if (hi < 0 || lo < 0) return FALSE;
    // Two digits make one byte: "C8" gives 12 << 4 | 8 = 200.
    be[n++] = static_cast<BYTE>(hi << 4 | lo);
    ++i;
  }
  if (n != 16) return FALSE;
  out = FromRfcBytes(be);
  return TRUE;
}

GUID NewGuid() {
  uuid_t u;
  uuid_generate_random(u);
  return FromRfcBytes(u);
}
