#include "drivers/Kavo610/Kavo610Device.h"

#include "drivers/Kavo610/Kavo610Driver.h"
#include "drivers/common/CollectorGuid.h"
#include "drivers/common/DriverSkeleton.h"
#include "platform/kernel/KRegistryKey.h"

Kavo610Device::Kavo610Device(KPhysicalDeviceObject* Pdo, ULONG Unit)
    : KPnpDevice(Pdo, &GUID_DEVINTERFACE_COLLECTOR), m_Unit(Unit) {
  if (!NT_SUCCESS(m_ConstructorStatus)) return;
  m_Lower.Initialize(this, Pdo);
  m_Interface.Initialize(m_Lower, 0, 1, 0);
  m_Pipe81.Initialize(m_Lower, 0x81, 16);
  m_Pipe01.Initialize(m_Lower, 0x01, 16);
  m_Pipe82.Initialize(m_Lower, 0x82, 64);
  m_Pipe02.Initialize(m_Lower, 0x02, 64);
  m_BusInterfaceValid = NT_SUCCESS(m_Lower.QueryBusInterface(&m_BusInterface));
  SetLowerDevice(&m_Lower);
  SetPnpPolicy();
  SetPowerPolicy(false);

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
  if (m_KeyValue) ExFreePoolWithTag(m_KeyValue, KAVO610_POOL_TAG);
  m_KeyValue = nullptr;
}

NTSTATUS Kavo610Device::OnStartDevice(KIrp& I) {
  I.Information() = 0;
  const AC_STATUS result = m_Lower.ActivateConfiguration(1, 1024);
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

NTSTATUS Kavo610Device::OnQueryCapabilities(KIrp& I) {
  I.CopyParametersDown();
  I.SetCompletionRoutine(OnQueryCapabilitiesComplete, this, true, true, true);
  return m_Lower.PnpCall(I);
}

NTSTATUS Kavo610Device::OnQueryCapabilitiesComplete(KDeviceObject*, KIrp* I, void*) {
  return MarkSurpriseRemovalOK(*I);
}

NTSTATUS Kavo610Device::DefaultPnp(KIrp& I) {
  I.SkipParameters();
  return m_Lower.PnpCall(I);
}

NTSTATUS Kavo610Device::DefaultPower(KIrp& I) {
  PoStartNextPowerIrp(I);
  I.CopyParametersDown();
  return m_Lower.PnpPowerCall(I);
}

NTSTATUS Kavo610Device::SystemControl(KIrp& I) {
  I.SkipParameters();
  return m_Lower.PnpCall(I);
}
