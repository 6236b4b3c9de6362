/*
 * Forwards the listing and the notices of device interfaces to the in-process I/O manager, which
 * takes no class when a notice is registered.
 */
#include "platform/win/DeviceInterfaces.h"

#include "platform/kernel/IoManager.h"

const GUID GUID_DEVINTERFACE_USB_DEVICE_CLASS = GUID_DEVINTERFACE_USB_DEVICE;

std::vector<std::string> EnumDeviceInterfacePaths(const GUID& interfaceClass) {
  return IoGetDeviceInterfaces(interfaceClass);
}

int RegisterDeviceInterfaceNotice(const GUID& interfaceClass, DeviceInterfaceNotice notice) {
  return IoRegisterInterfaceNotification(
      [interfaceClass, notice](const GUID& cls, const std::string& path, bool arrived) {
        // Notices of other classes end here, so the receiver sees its own class alone.
        if (cls == interfaceClass) notice(cls, path, arrived ? TRUE : FALSE);
      });
}

void UnregisterDeviceInterfaceNotice(int id) { IoUnregisterInterfaceNotification(id); }
