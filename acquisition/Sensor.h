// One sensor of the current experiment: a sensor type of theSensorInfoTable,
// the collector channel it is plugged into, the range it measures in, its
// zeroing and calibration, and the data column that receives its values.
// The acquisition controller owns the sensors; the handlers convert every
// raw reading with Convert on the collector's worker thread, while the
// mutators run on the GUI thread. Window-free.
#pragma once
#include <atomic>
#include <string>

#include "acquisition/SensorInfoTable.h"
#include "data/BoundSensor.h"
#include "base/ModifiedNotifier.h"
#include "platform/afx/Object.h"
#include "platform/afx/WinTypes.h"

class CArchive;
class CDataItem;

class CSensor : public CModifiedNotifier, public CObject, public IBoundSensor {
  VANTREL_DECLARE_SERIAL(CSensor)

 public:
  // The channel of a sensor that is matched to none.
  static constexpr BYTE NO_CHANNEL = 255;

  CSensor();
  ~CSensor() override = default;
  CSensor(const CSensor&) = delete;
  CSensor& operator=(const CSensor&) = delete;

  // Type code: the index into the sensor-type table; 0 for a new sensor.
  int GetType() const override { return m_nType; }
  // Index (0 to 3) of the range in use.
  int GetRange() const override { return m_nRange; }
  // Collector channel 0 to 3, NO_CHANNEL when not matched.
  BYTE GetChannel() const { return m_nChannel; }
  // The conversion's factor (the conductivity cell constant).
  double GetScale() const { return m_dScale; }
  void SetScale(double scale) { m_dScale = scale; }
  CDataItem* GetDataItem() const { return m_pDataItem; }
  BOOL IsTwoPoint() const { return m_bTwoPoint; }
  double GetZeroOffset() const { return m_dZeroOffset; }
  double GetGain() const { return m_dGain; }
  double GetOffset() const { return m_dOffset; }

  // The type's record (CInvalidArgException for a code outside the table).
  const TSensorInfo& GetInfo() const;
  int GetInterfaceClass() const;
  int IsSmoothable() const;
  // Of the current range.
  int GetDecimals() const override;
  double GetRangeMin() const override;
  double GetRangeMax() const override;
  std::string GetUnit() const override;
  std::string GetTypeName() const override;
  int GetChannelIndex() const override { return m_nChannel; }
  // The bound column's symbol or description when a column is bound, else
  // the type's default column symbol or description.
  std::string GetSymbol() const override;
  std::string GetDescription() const override;
  // The type's default column symbol and description.
  std::string GetDefaultSymbol() const override;
  std::string GetDefaultDescription() const override;
  // The heart-rate type samples at 1 point per second in its beat-rate
  // range and at 200 in its waveform range; others at their type's rate.
  float GetDefaultRate() const;

  // Binds the column (no notification).
  void SetDataItem(CDataItem* item);
  void SetZeroOffset(double zero);
  // The two-point calibration (the flag is not changed).
  void SetCalibration(double gain, double offset);
  // A new type: zero offset 0, no column, calibration reset. The type must
  // be a row of the table (CInvalidArgException otherwise). Always TRUE.
  BOOL SetType(int type);
  // A new channel: the bound column announces a name change and the
  // controller sends the ranges to the collector.
  void SetChannel(BYTE channel);
  // A new range 0 to 3 (CInvalidArgException otherwise): calibration reset,
  // the controller told (except for the photogate), the column re-ranged.
  void SetRange(int range);
  // Zero offset 0, gain 1, offset 0, the two-point flag from the range's
  // calibration kind. FALSE when the raw reading 1 converts to the missing
  // marker.
  BOOL ResetCalibration();

  // A raw reading to its physical value: the type's conversion, then the
  // zero offset and the calibration, times the scale.
  double Convert(unsigned raw) const;

  // The sensor's record in the document: type, zero offset, and unless the
  // type is 0 the bound column's identity (a zero identity when no column
  // is bound) and the range. A type code that is no row of the table reads
  // as no sensor (type 0, unbound), its record still read to its end.
  void Serialize(CArchive& ar) override;

  // What a DC_BINDSENSOR notice carries in its first parameter.
  INT_PTR AsBindParam() { return reinterpret_cast<INT_PTR>(static_cast<IBoundSensor*>(this)); }

 private:
  // Convert reads these on the worker thread while the GUI thread may
  // change them, hence atomics: a zeroing or calibration takes effect from
  // the next conversion.
  std::atomic<int> m_nType{0};
  std::atomic<int> m_nRange{0};
  std::atomic<CDataItem*> m_pDataItem{nullptr};  // not owned
  BYTE m_nChannel = NO_CHANNEL;
  std::atomic<double> m_dScale{1.0};
  std::atomic<BOOL> m_bTwoPoint{FALSE};
  std::atomic<double> m_dZeroOffset{0.0};
  std::atomic<double> m_dGain{1.0};
  std::atomic<double> m_dOffset{0.0};
};
