#include "acquisition/Sensor.h"

#include "data/DataItem.h"

// Without the sensor-type table every type answers an empty record.
int CSensor::GetInterfaceClass() const { return 0; }
int CSensor::GetDecimals() const { return -1; }
double CSensor::GetRangeMin() const { return 0.0; }
double CSensor::GetRangeMax() const { return 100.0; }
std::string CSensor::GetUnit() const { return {}; }
std::string CSensor::GetDefaultSymbol() const { return {}; }
std::string CSensor::GetDefaultDescription() const { return {}; }

std::string CSensor::GetSymbol() const {
  return m_pDataItem != nullptr ? m_pDataItem->GetSymbol() : GetDefaultSymbol();
}

std::string CSensor::GetDescription() const {
  return m_pDataItem != nullptr ? m_pDataItem->GetDescription() : GetDefaultDescription();
}
