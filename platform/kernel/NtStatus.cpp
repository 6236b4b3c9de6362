/*
 * Turns kernel status values into the Windows error numbers a caller sees, through one stateless
 * switch. The mapping cannot be reversed, since several statuses share a number:
 * STATUS_ACCESS_DENIED and STATUS_DELETE_PENDING both give 5, and STATUS_NOT_IMPLEMENTED and
 * STATUS_INVALID_DEVICE_REQUEST both give 1.
 */
#include "platform/kernel/NtStatus.h"

DWORD RtlNtStatusToDosError(NTSTATUS status) {
  switch (status) {
    case STATUS_SUCCESS: return 0;
    case STATUS_UNSUCCESSFUL: return 31;            // ERROR_GEN_FAILURE
    case STATUS_NOT_IMPLEMENTED: return 1;          // ERROR_INVALID_FUNCTION
    case STATUS_INVALID_DEVICE_REQUEST: return 1;   // ERROR_INVALID_FUNCTION
    case STATUS_INVALID_HANDLE: return 6;           // ERROR_INVALID_HANDLE
    case STATUS_INVALID_PARAMETER: return 87;       // ERROR_INVALID_PARAMETER
    case STATUS_NO_SUCH_DEVICE: return 433;         // ERROR_NO_SUCH_DEVICE
    case STATUS_OBJECT_NAME_NOT_FOUND: return 2;    // ERROR_FILE_NOT_FOUND
    case STATUS_ACCESS_DENIED: return 5;            // ERROR_ACCESS_DENIED
    case STATUS_DELETE_PENDING: return 5;           // ERROR_ACCESS_DENIED
    case STATUS_SHARING_VIOLATION: return 32;       // ERROR_SHARING_VIOLATION
    case STATUS_INSUFFICIENT_RESOURCES: return 1450;  // ERROR_NO_SYSTEM_RESOURCES
    case STATUS_DEVICE_NOT_CONNECTED: return 1167;  // ERROR_DEVICE_NOT_CONNECTED
    case STATUS_DEVICE_NOT_READY: return 21;        // ERROR_NOT_READY
    case STATUS_DEVICE_BUSY: return 170;            // ERROR_BUSY
    case STATUS_NOT_SUPPORTED: return 50;           // ERROR_NOT_SUPPORTED
    case STATUS_CANCELLED: return 995;              // ERROR_OPERATION_ABORTED
    case STATUS_INVALID_DEVICE_STATE: return 22;    // ERROR_BAD_COMMAND
    // A status without a case of its own ends here, so one newly added to the header comes out as
    // 317, like any unknown value, until it gets a case above.
    default: return 317;                            // ERROR_MR_MID_NOT_FOUND
  }
}
