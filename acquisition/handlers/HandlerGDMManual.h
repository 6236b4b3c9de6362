// Kind 0x10 (photogate sub-mode 2): rows are recorded while the photogate
// is blocked, aligned as in CHandlerBaseWY; the photogates take no part in
// the rows. Worker thread except GetRowCount. Window-free.
#pragma once
#include <cstdint>

#include "acquisition/handlers/HandlerBaseWY.h"

class CHandlerGDMManual : public CHandlerBaseWY {
 public:
  CHandlerGDMManual() : CHandlerBaseWY(HANDLER_MODE_GDMMANUAL) {}

  BOOL Start() override;
  void OnDigital(BYTE channel, std::int64_t time, int state) override;
  int GetRowCount() override { return m_nRows; }

 protected:
  void CheckRecord(std::int64_t now) override;
};
