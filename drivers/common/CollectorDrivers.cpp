/*
 * Hands the Plug and Play manager a name and a factory for each driver; no driver object exists
 * until its factory is called.
 */
#include "drivers/common/CollectorDrivers.h"

#include "drivers/Kavo610/Kavo610Driver.h"
#include "drivers/Nubo330/Nubo330Driver.h"

void RegisterCollectorDrivers() {
  // The cast makes the lambda return the base pointer rather than Kavo610Driver*.
  KRegisterDriverService(KDriverService{"Kavo610", [] {
                                          return static_cast<KDriver*>(
                                              new (NonPagedPool, KAVO610_POOL_TAG) Kavo610Driver);
                                        }});
  KRegisterDriverService(KDriverService{"Nubo330", [] {
                                          return static_cast<KDriver*>(
                                              new (NonPagedPool, NUBO330_POOL_TAG) Nubo330Driver);
                                        }});
}
