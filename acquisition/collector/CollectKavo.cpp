#include "acquisition/collector/CollectKavo.h"

CCollectKavo::CCollectKavo() {
  m_config.dwMask = TCollectConfig::MASK_ALL;
  m_config.dRate = 100.0;
}

CCollectKavo::~CCollectKavo() = default;

BOOL CCollectKavo::SetConfig(const TCollectConfig* config) {
  for (int i = 0; i < 4; ++i) {
    if (config->dwMask & TCollectConfig::MASK_TYPES)
      m_config.pairs[i].nType = config->pairs[i].nType;
    if (config->dwMask & TCollectConfig::MASK_RANGES)
      m_config.pairs[i].nRange = config->pairs[i].nRange;
  }
  if (config->dwMask & TCollectConfig::MASK_RATE) m_config.dRate = config->dRate;
  m_config.dwMask |= config->dwMask;
  return TRUE;
}

BOOL CCollectKavo::StartBufferCollect(WORD samples) {
  m_state.nBufferSamples = samples;
  return TRUE;
}

void CCollectKavo::StopBufferCollect() { m_config.dwMask = TCollectConfig::MASK_RATE; }

collector::TFrameFormat CCollectKavo::GetFrameFormat() const {
  collector::TFrameFormat f;
  f.nAnalogPackets = m_state.nAnalogPackets;
  f.nDataPackets = m_state.nDataPackets;
  f.nScanMode = m_state.nScanMode;
  f.nFirstChannel = m_state.nFirstChannel;
  f.nSecondChannel = m_state.nSecondChannel;
  f.nPeriod = m_state.nPeriod;
  return f;
}
