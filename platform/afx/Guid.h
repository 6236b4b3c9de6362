// GUIDs as the Windows program held them in memory: 16 bytes, Data1..Data3
// little-endian. Written to files in place, byte for byte.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/afx/WinTypes.h"

struct GUID {
  DWORD Data1 = 0;
  WORD Data2 = 0;
  WORD Data3 = 0;
  BYTE Data4[8] = {};

  // The 16 bytes in Windows memory order (Data1..Data3 little-endian).
  std::array<BYTE, 16> ToBytes() const;
  static GUID FromBytes(const BYTE bytes[16]);
  bool IsNull() const;
  bool operator==(const GUID& o) const;
  bool operator!=(const GUID& o) const { return !(*this == o); }
  bool operator<(const GUID& o) const;
  // "{5EF97154-C8AA-4E6E-B94D-1697CE0CD232}"
  std::string ToString() const;
  // Parses the form ToString writes (braces optional); FALSE on a bad text.
  static BOOL FromString(const std::string& text, GUID& out);
};

// A new random GUID from the system's generator (libuuid).
GUID NewGuid();
