// The document file versions the readers gate on. A version is four bytes
// shown from the low byte up (0x02000104 is 4.1.0.2) and compared byte by
// byte from the low byte, each byte signed (CArchive::IsVersionAtLeast). A
// reader asks the archive it reads from (CArchive::IsFileVersionAtLeast),
// whose version the document or page-copy reader set before the parts.
#pragma once
#include "platform/afx/WinTypes.h"

constexpr DWORD kDocVersion3000 = 0x00000003;  // 3.0.0.0: no photogate record
constexpr DWORD kDocVersion4000 = 0x00000004;  // 4.0.0.0
constexpr DWORD kDocVersion5000 = 0x00000005;  // 5.0.0.0: the page part tests for it
constexpr DWORD kDocVersion4100 = 0x00000104;  // 4.1.0.0: column origin, special record, links
constexpr DWORD kDocVersion4101 = 0x01000104;  // 4.1.0.1: photogate timing mode
constexpr DWORD kDocVersion4102 = 0x02000104;  // 4.1.0.2: sensor range, chart auto mode
// What this program writes, and what is assumed without a document.
constexpr DWORD kDocVersionCurrent = kDocVersion4102;
