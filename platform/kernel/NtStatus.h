// Kernel status values: 32-bit, negative for errors; 0x8... are warnings,
// which count as failures.
#pragma once
#include "platform/afx/WinTypes.h"

using NTSTATUS = LONG;
using ULONG_PTR = UINT_PTR;
using UCHAR = std::uint8_t;
using USHORT = std::uint16_t;
using BOOLEAN = std::uint8_t;

// The sign bit alone decides: 0x80000011 is negative as a LONG and fails, while STATUS_TIMEOUT and
// STATUS_PENDING are positive and pass. Code that must know whether a request really completed has
// to compare with the exact value.
constexpr bool NT_SUCCESS(NTSTATUS s) { return s >= 0; }

// The error values are too large for a positive 32-bit LONG, so they are written as a DWORD and
// cast with their bits kept: 0xC0000001 becomes -1073741823.
constexpr NTSTATUS NtStatus(DWORD v) { return static_cast<NTSTATUS>(v); }

constexpr NTSTATUS STATUS_SUCCESS = 0;
// Not negative, so NT_SUCCESS accepts it; a simulated bulk transfer returns it when its deadline
// passes, possibly with part of the data moved.
constexpr NTSTATUS STATUS_TIMEOUT = 0x00000102;
constexpr NTSTATUS STATUS_PENDING = 0x00000103;
constexpr NTSTATUS STATUS_DEVICE_BUSY = NtStatus(0x80000011);
constexpr NTSTATUS STATUS_UNSUCCESSFUL = NtStatus(0xC0000001);
constexpr NTSTATUS STATUS_NOT_IMPLEMENTED = NtStatus(0xC0000002);
constexpr NTSTATUS STATUS_INVALID_HANDLE = NtStatus(0xC0000008);
constexpr NTSTATUS STATUS_INVALID_PARAMETER = NtStatus(0xC000000D);
constexpr NTSTATUS STATUS_NO_SUCH_DEVICE = NtStatus(0xC000000E);
constexpr NTSTATUS STATUS_INVALID_DEVICE_REQUEST = NtStatus(0xC0000010);
constexpr NTSTATUS STATUS_ACCESS_DENIED = NtStatus(0xC0000022);
constexpr NTSTATUS STATUS_OBJECT_NAME_NOT_FOUND = NtStatus(0xC0000034);
constexpr NTSTATUS STATUS_SHARING_VIOLATION = NtStatus(0xC0000043);
constexpr NTSTATUS STATUS_DELETE_PENDING = NtStatus(0xC0000056);
constexpr NTSTATUS STATUS_INSUFFICIENT_RESOURCES = NtStatus(0xC000009A);
constexpr NTSTATUS STATUS_DEVICE_NOT_CONNECTED = NtStatus(0xC000009D);
constexpr NTSTATUS STATUS_DEVICE_NOT_READY = NtStatus(0xC00000A3);
constexpr NTSTATUS STATUS_NOT_SUPPORTED = NtStatus(0xC00000BB);
constexpr NTSTATUS STATUS_CANCELLED = NtStatus(0xC0000120);
constexpr NTSTATUS STATUS_INVALID_DEVICE_STATE = NtStatus(0xC0000184);

// The Windows error number an application sees for a failed request.
DWORD RtlNtStatusToDosError(NTSTATUS status);
