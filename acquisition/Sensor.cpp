/*
 * Implements a sensor's table lookups, its settings changes, the conversion of raw readings and
 * its document record. Descriptive getters go through GetInfo to the type's table row, most of
 * them on to the current range, so type and range together decide units, limits and formula.
 * SetType and SetRange both end up in ResetCalibration, so zeroing and calibration must be applied
 * after them. A bound column is told of channel and range changes through its observer. Loading
 * goes through the same setters, so a loaded sensor notifies its column and the collector too.
 */
#include "acquisition/Sensor.h"

#include <memory>

#include "acquisition/CollectManager.h"
#include "base/DocVersions.h"
#include "base/Syslog.h"
#include "data/DataID.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataSubject.h"
#include "data/SensorCodes.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"

VANTREL_IMPLEMENT_SERIAL(CSensor, CObject, 1)

CSensor::CSensor() = default;

// The reference points into the table's own records, so do not keep it across a table load or
// RemoveAll.
const TSensorInfo& CSensor::GetInfo() const { return theSensorInfoTable.GetAt(GetType()); }

int CSensor::GetInterfaceClass() const { return GetInfo().nInterfaceClass; }
int CSensor::IsSmoothable() const { return GetInfo().nSmoothing; }
int CSensor::GetDecimals() const { return GetInfo().GetRange(GetRange()).nDecimals; }
double CSensor::GetRangeMin() const { return GetInfo().GetRange(GetRange()).dMin; }
double CSensor::GetRangeMax() const { return GetInfo().GetRange(GetRange()).dMax; }
std::string CSensor::GetUnit() const { return GetInfo().GetRange(GetRange()).strUnit; }
std::string CSensor::GetTypeName() const { return GetInfo().strName; }
std::string CSensor::GetDefaultSymbol() const { return GetInfo().strSymbol; }
std::string CSensor::GetDefaultDescription() const { return GetInfo().strDescription; }

std::string CSensor::GetSymbol() const {
  // The atomic pointer is loaded once, so the null test and the call use the same column.
  CDataItem* item = m_pDataItem;
  return item != nullptr ? item->GetSymbol() : GetDefaultSymbol();
}

std::string CSensor::GetDescription() const {
  CDataItem* item = m_pDataItem;
  return item != nullptr ? item->GetDescription() : GetDefaultDescription();
}

float CSensor::GetDefaultRate() const {
  if (GetType() == SENSOR_HEART_RATE) return GetRange() == HEART_RATE_RANGE_BEATS ? 1.0f : 200.0f;
  return GetInfo().fDefaultRate;
}

void CSensor::SetDataItem(CDataItem* item) { m_pDataItem = item; }

void CSensor::SetZeroOffset(double zero) { m_dZeroOffset = zero; }

void CSensor::SetCalibration(double gain, double offset) {
  m_dGain = gain;
  m_dOffset = offset;
}

BOOL CSensor::SetType(int type) {
  // Setting the current type again keeps the column, zero offset and calibration.
  if (type == GetType()) return TRUE;
  // Checked before any member changes, so a refused type leaves the sensor as it was.
  if (theSensorInfoTable.Find(type) == nullptr)
    throw CInvalidArgException(FormatString("sensor type %d is not in the table", type));
  m_dZeroOffset = 0.0;
  m_pDataItem = nullptr;
  // Must precede ResetCalibration, which takes the two-point flag from the new type's row. The
  // range index carries over from the old type.
  m_nType = type;
  ResetCalibration();
  return TRUE;
}

void CSensor::SetChannel(BYTE channel) {
  if (channel == m_nChannel) return;
  m_nChannel = channel;
  if (CDataItem* item = m_pDataItem) item->Notify(item->GetObserver(), DC_ATTRIBUTES, DA_NAMES, 0);
  theCollectManager.SendRangeConfig();
}

void CSensor::SetRange(int range) {
  if (range < 0 || range >= TSensorInfo::kRanges)
    throw CInvalidArgException(FormatString("sensor range index %d", range));
  // Stored first because the reset and the notices below work from the new range. Choosing the
  // same range again is not skipped: it also clears the calibration.
  m_nRange = range;
  ResetCalibration();
  // A photogate's range follows its timing mode, which the collector is not
  // told about.
  if (GetType() != SENSOR_PHOTOGATE) {
    if (GetType() == SENSOR_HEART_RATE) theCollectManager.AutoSetup();
    theCollectManager.SendRangeConfig();
  }
  if (CDataItem* item = m_pDataItem)
    item->GetObserver()->OnDataChanged(nullptr, DC_BINDSENSOR, AsBindParam(),
                                       GetType());
}

BOOL CSensor::ResetCalibration() {
  m_dZeroOffset = 0.0;
  m_dGain = 1.0;
  m_dOffset = 0.0;
  // Kind 2 is a range whose calibration text in the table holds a comma.
  m_bTwoPoint = GetInfo().GetRange(GetRange()).nCalibKind == 2 ? TRUE : FALSE;
  // With the neutral values just set, this probes the type's own formula, times the scale, which
  // is not reset.
  return IsEqualValue(Convert(1), MISSING_VALUE) ? FALSE : TRUE;
}

double CSensor::Convert(unsigned raw) const {
  const double x = GetInfo().ConvertRaw(GetRange(), static_cast<double>(raw));
  const double scale = m_dScale;
  // Gain and offset count only for two-point ranges. With x = 50, zero offset 2 and scale 1, this
  // gives 48; a two-point range with gain 2 and offset 1 gives 50 * 2 + 1 - 2 = 99.
  if (!m_bTwoPoint) return (x - m_dZeroOffset) * scale;
  return scale * (x * m_dGain + m_dOffset - m_dZeroOffset);
}

void CSensor::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const int type = GetType();
    ar << static_cast<std::int32_t>(type) << static_cast<double>(m_dZeroOffset);
    if (type != 0) {
      // A sensor without a column saves the zero identity, which no column
      // has: reading it back leaves the sensor unbound.
      const CDataID none(FALSE);
      CDataItem* item = m_pDataItem;
      ar.WriteObject(item != nullptr ? item->GetID() : &none);
      ar << static_cast<std::int32_t>(GetRange());
    }
    return;
  }

  std::int32_t stored = 0;
  double zero = 0.0;
  ar >> stored >> zero;
  // A type code from the file is only used when it names a row of the table:
  // an unknown type (a newer program's, or a damaged file) reads as no
  // sensor, and the rest of its record is still read so that the document
  // stays in step.
  const bool known = stored == SENSOR_NONE || theSensorInfoTable.IsSensorType(stored);
  if (!known) {
    theSyslog.WriteLog(1, TRUE, "Sensor record with the unknown type code %d read as no sensor\n",
                       static_cast<int>(stored));
  }
  const int type = known ? stored : 0;
  if (type != GetType()) SetType(type);
  // Tests the stored code, not the accepted one, so that an unknown type's identity and range are
  // still consumed. A record of type 0 ends after the zero offset.
  if (stored != 0) {
    std::unique_ptr<CDataID> id(ReadObjectAs<CDataID>(ar));
    // The range is read (and checked) before anything is bound, so a damaged
    // record leaves no column half bound.
    std::int32_t range = -1;
    // Older documents hold no range; the -1 then skips SetRange below and the current range stays.
    if (ar.IsFileVersionAtLeast(kDocVersion4102)) {
      ar >> range;
      if (range < 0 || range >= TSensorInfo::kRanges)
        AfxThrowArchiveException(CArchiveException::badValue,
                                 FormatString("sensor range %d", static_cast<int>(range)));
    }
    CDataItem* item = (known && id) ? theDataManager.FindItemById(id.get()) : nullptr;
    if (item != nullptr) {
      item->GetObserver()->OnDataChanged(nullptr, DC_BINDSENSOR, AsBindParam(),
                                         type);
      // Bound before SetRange, which notifies only a column that is already set.
      SetDataItem(item);
    }
    if (known && range >= 0) SetRange(range);
  }
  ResetCalibration();
}
