// Device interfaces by class GUID: the paths of the present, enabled ones,
// and notices of their arrival and removal (the stand-in for the set-up
// API's listing and the device-change broadcast).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/afx/Guid.h"
#include "platform/afx/WinTypes.h"

// The class every plugged-in USB device is announced under; the main frame
// listens for it.
extern const GUID GUID_DEVINTERFACE_USB_DEVICE_CLASS;

// Device paths ("\\?\...") of the enabled interfaces of `interfaceClass`, in
// the order they were registered.
std::vector<std::string> EnumDeviceInterfacePaths(const GUID& interfaceClass);

// A notice of an interface of `interfaceClass` arriving (TRUE) or leaving;
// it runs on the thread that changed the device (a backend's thread), so a
// window receiver posts it on. Returns an id for the removal.
using DeviceInterfaceNotice =
    std::function<void(const GUID& interfaceClass, const std::string& path, BOOL arrived)>;
int RegisterDeviceInterfaceNotice(const GUID& interfaceClass, DeviceInterfaceNotice notice);
void UnregisterDeviceInterfaceNotice(int id);
