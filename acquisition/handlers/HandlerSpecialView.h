// Kind 0x02 (special experiments): a type-56 sensor's values start and end
// the recording proper by their level (ten values of 0.01 or more start it,
// values below count it down to its end); special sensors' byte streams go
// to the special-experiment window with a waiting notice, never under
// theDataLock. Worker thread except GetRowCount. Window-free.
#pragma once
#include <cstdint>

#include "acquisition/handlers/Handler.h"

class CHandlerSpecialView : public CHandler {
 public:
  CHandlerSpecialView() : CHandler(HANDLER_MODE_SPECIALVIEW) {}

  BOOL Start() override;
  BOOL Stop() override;
  void OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) override;
  void OnDigital(BYTE, std::int64_t, int) override {}
  void OnExtComm(BYTE channel, std::int64_t time, int count, const BYTE* bytes) override;
  int GetRowCount() override { return m_nRows; }

  static constexpr double kLevel = 0.01;
  static constexpr int kLevelCount = 10;

 protected:
  // Ends the recording proper: t0 forgotten, the done notice.
  void Finish(int reason = STOP_USER);

  std::int64_t m_t0 = -1;
  std::int64_t m_startTime = -1;
  int m_nReserved = 0;
  int m_nLevel = 0;   // level counter 0 to 10
};
