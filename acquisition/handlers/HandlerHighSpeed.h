// Kind 0x80: fast analog acquisitions from the collector's fixed-length
// buffer. The start asks for N = span x rate + 1 samples per channel; every
// primary sample after the first appends one row (the scan just completed)
// at sample count x time step. Between recordings the live processing.
// Worker thread except GetRowCount. Window-free.
#pragma once
#include <cstdint>

#include "acquisition/handlers/Handler.h"

class CHandlerHighSpeed : public CHandler {
 public:
  CHandlerHighSpeed() : CHandler(HANDLER_MODE_HIGHSPEED) {}

  BOOL Start() override;
  BOOL Stop() override;
  void OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) override;
  void OnDigital(BYTE, std::int64_t, int) override {}
  void OnExtComm(BYTE, std::int64_t, int, const BYTE*) override {}
  int GetRowCount() override { return m_nRows; }

  // A live value every this many samples.
  static constexpr int kLiveEvery = 200;

 protected:
  int m_nPlanned = 0;        // N
  int m_nSamples = -1;       // -1 before the primary channel's first sample
  BYTE m_nPrimary = 255;     // the primary sensor's channel
  double m_dStep = 0.0;      // seconds between two samples of one channel
};
