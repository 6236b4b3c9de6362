// A collector connection that reads as open with no device file and no
// worker behind it, for tests of the controller and the handlers that need
// "a collector is connected" without the simulated bus. The stand-in handle
// names no file: a write to it fails, and Close forgets it.
#pragma once
#include <cstdint>

#include "acquisition/collector/CollectKavo.h"

struct CCollectorStandIn {
  static void SetOpen(CCollectKavo& collector, BOOL open) {
    collector.m_hWrite = open ? reinterpret_cast<void*>(std::intptr_t{1}) : CCollectKavo::kClosed;
  }
};
