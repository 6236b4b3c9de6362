// The device interface class that the Kavo610 driver registers for each
// collector and the main program lists to find them. Defined here once.
#pragma once
#include "platform/afx/Guid.h"

inline const GUID GUID_DEVINTERFACE_COLLECTOR = {
    0x5EF97154, 0xC8AA, 0x4E6E, {0xB9, 0x4D, 0x16, 0x97, 0xCE, 0x0C, 0xD2, 0x32}};
