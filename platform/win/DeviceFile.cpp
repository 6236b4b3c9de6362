/*
 * Gives callers Win32-style file calls on top of the Io* functions, which work with shared file
 * objects and NTSTATUS codes. CreateFileA opens an object and files it in one process-wide table
 * under a number that serves as the handle. The other calls turn that handle back into the object,
 * pass the request down and translate a failing status into a per-thread error code. CloseHandle
 * takes the entry out before it closes the object.
 */
#include "platform/win/DeviceFile.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/kernel/IoManager.h"

namespace {

thread_local DWORD t_lastError = 0;

struct HandleTable {
  std::mutex lock;
  std::map<std::intptr_t, std::shared_ptr<KFileObject>> files;
  std::intptr_t next = 0x100;
};

HandleTable& Table() {
  // Allocated once and never deleted, so threads still running during program exit don't meet a
  // destroyed mutex or map.
  static HandleTable* table = new HandleTable;
  return *table;
}

// Returns its own reference and drops the lock, so a blocking read holds up neither a cancel nor a
// close on another thread, and the object outlives its table entry. Null for an unknown handle.
std::shared_ptr<KFileObject> Lookup(HANDLE h) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> l(t.lock);
  auto it = t.files.find(reinterpret_cast<std::intptr_t>(h));
  return it == t.files.end() ? nullptr : it->second;
}

BOOL Fail(NTSTATUS status) {
  t_lastError = RtlNtStatusToDosError(status);
  return FALSE;
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

HANDLE CreateFileA(const char* path, DWORD desiredAccess, DWORD shareMode, void*,
                   DWORD creationDisposition, DWORD, HANDLE) {
  if (!path || creationDisposition != OPEN_EXISTING) {
    t_lastError = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
  }
  ULONG access = 0;
  if (desiredAccess & GENERIC_READ) access |= FILE_READ_DATA_ACCESS;
  if (desiredAccess & GENERIC_WRITE) access |= FILE_WRITE_DATA_ACCESS;
  ULONG share = 0;
  if (shareMode & FILE_SHARE_READ) share |= FILE_SHARE_READ_ACCESS;
  if (shareMode & FILE_SHARE_WRITE) share |= FILE_SHARE_WRITE_ACCESS;
  std::shared_ptr<KFileObject> file;
  const NTSTATUS status = IoCreateFile(path, access, share, file);
  if (!NT_SUCCESS(status)) {
    Fail(status);
    return INVALID_HANDLE_VALUE;
  }
  HandleTable& t = Table();
  std::lock_guard<std::mutex> l(t.lock);
  const std::intptr_t h = t.next;
  // The counter only grows: 0x100, then 0x104, 0x108. A closed handle's number is not given to a
  // later file, so a stale handle fails the lookup.
  t.next += 4;
  t.files[h] = file;
  t_lastError = 0;
  return reinterpret_cast<HANDLE>(h);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void*) {
  if (bytesRead) *bytesRead = 0;
  auto f = Lookup(file);
  if (!f) return Fail(STATUS_INVALID_HANDLE);
  ULONG n = 0;
  const NTSTATUS status = IoReadFile(f, buffer, bytesToRead, n);
  // Stored before the status is checked, so a failed request still reports the count it returned.
  if (bytesRead) *bytesRead = n;
  if (!NT_SUCCESS(status)) return Fail(status);
  return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten, void*) {
  if (bytesWritten) *bytesWritten = 0;
  auto f = Lookup(file);
  if (!f) return Fail(STATUS_INVALID_HANDLE);
  ULONG n = 0;
  const NTSTATUS status = IoWriteFile(f, buffer, bytesToWrite, n);
  if (bytesWritten) *bytesWritten = n;
  if (!NT_SUCCESS(status)) return Fail(status);
  return TRUE;
}

BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                     DWORD* bytesReturned, void*) {
  if (bytesReturned) *bytesReturned = 0;
  auto f = Lookup(device);
  if (!f) return Fail(STATUS_INVALID_HANDLE);
  ULONG n = 0;
  const NTSTATUS status = IoDeviceControl(f, code, in, inSize, out, outSize, n);
  if (bytesReturned) *bytesReturned = n;
  if (!NT_SUCCESS(status)) return Fail(status);
  return TRUE;
}

BOOL CancelIoEx(HANDLE file, void*) {
  auto f = Lookup(file);
  if (!f) return Fail(STATUS_INVALID_HANDLE);
  if (!IoCancelFileIo(f)) {
    t_lastError = ERROR_NOT_FOUND;
    return FALSE;
  }
  return TRUE;
}

BOOL CloseHandle(HANDLE object) {
  // Declared outside the block so that the table lock is released before IoCloseFile waits. With
  // the entry already erased, a second close of the same handle fails with STATUS_INVALID_HANDLE.
  std::shared_ptr<KFileObject> f;
  {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> l(t.lock);
    auto it = t.files.find(reinterpret_cast<std::intptr_t>(object));
    if (it == t.files.end()) return Fail(STATUS_INVALID_HANDLE);
    f = it->second;
    t.files.erase(it);
  }
  // A request in progress on another thread is cancelled and waited for;
  // the file object lives until both are done with it.
  IoCloseFile(f);
  return TRUE;
}
