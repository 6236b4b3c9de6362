/*
 * Prepares a collector's four USB pipes, activates its configuration at start and gives it up at
 * stop and removal. Construction must succeed before the pipes are set up, and the pipes need an
 * active configuration before Read and Write can use them.
 */
#include "drivers/Kavo610/Kavo610Device.h"

#include "drivers/Kavo610/Kavo610Driver.h"
#include "drivers/common/CollectorGuid.h"
#include "drivers/common/DriverSkeleton.h"
#include "platform/kernel/KRegistryKey.h"

Kavo610Device::Kavo610Device(KPhysicalDeviceObject* Pdo, ULONG Unit)
    : CollectorDevice(Pdo, &GUID_DEVINTERFACE_COLLECTOR, Unit) {
  // After a failed base construction the pipes stay uninitialized and CompleteSetUp is not called.
  if (!NT_SUCCESS(m_ConstructorStatus)) return;
  m_Pipe81.Initialize(m_Lower, 0x81, 16);
  m_Pipe01.Initialize(m_Lower, 0x01, 16);
  m_Pipe82.Initialize(m_Lower, 0x82, 64);
  m_Pipe02.Initialize(m_Lower, 0x02, 64);
  CompleteSetUp();

  // Nothing depends on the value; every failure is ignored.
  KRegistryKey key(Pdo, PLUGPLAY_REGKEY_DRIVER, KEY_ALL_ACCESS);
  if (NT_SUCCESS(key.LastError())) {
    ULONG length = 0;
    if (!NT_SUCCESS(key.QueryValue("Key_KAVODR610", m_KeyValue, length, PagedPool,
                                   KAVO610_POOL_TAG)))
      m_KeyValue = nullptr;
  }
  key.Close();
}

Kavo610Device::~Kavo610Device() {
  // Frees the copy if Invalidate has not already done so; the cleared pointer prevents a second
  // free.
  if (m_KeyValue) ExFreePoolWithTag(m_KeyValue, KAVO610_POOL_TAG);
  m_KeyValue = nullptr;
}

NTSTATUS Kavo610Device::OnStartDevice(KIrp& I) {
  I.Information() = 0;
  const AC_STATUS result = m_Lower.ActivateConfiguration(1, 1024);
  // The activation result alone decides whether the start succeeds.
  return ActivationStartStatus(result);
}

NTSTATUS Kavo610Device::OnStopDevice(KIrp& I) {
  Invalidate();
  return STATUS_SUCCESS;
}

NTSTATUS Kavo610Device::OnRemoveDevice(KIrp& I) {
  Invalidate();
  return STATUS_SUCCESS;
}

void Kavo610Device::Invalidate() {
  m_Lower.DeActivateConfiguration();
  m_Lower.ReleaseResources();
  // Runs at stop and again at removal: the copy is freed once and the
  // pointer cleared, so the second pass frees nothing.
  if (m_KeyValue) {
    ExFreePoolWithTag(m_KeyValue, KAVO610_POOL_TAG);
    m_KeyValue = nullptr;
  }
}
