/*
 * Bounds-checked reading and setting of the figures the handlers keep per channel, where a set
 * also reaches the bound column's live value.
 */
#include "acquisition/handlers/ChannelState.h"

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "data/DataItem.h"

int GetChannelRaw(BYTE channel) {
  if (channel >= kChannelCount) return 0;
  return g_channelStates[channel].nRaw;
}

void SetChannelRaw(BYTE channel, unsigned raw) {
  if (channel >= kChannelCount) return;
  g_channelStates[channel].nRaw = static_cast<int>(raw);
  g_channelStates[channel].dValue = static_cast<double>(raw);
  CSensor* sensor = theCollectManager.GetCollector().GetSlotSensor(channel);
  if (sensor == nullptr) return;
  if (CDataItem* item = sensor->GetDataItem()) item->SetCurrentValue(static_cast<double>(raw));
}

void ResetChannelValues() {
  // Averaging rings, gate queues, beat state and the columns' live values keep what they hold.
  for (TChannelState& s : g_channelStates) {
    s.nRaw = 0;
    s.dValue = 0.0;
  }
}
