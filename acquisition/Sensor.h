// One sensor of the current experiment.
//
// Only the accessors the data columns use are declared so far; the sensor
// class proper (type, channel, range, zeroing, calibration, conversion and
// its document record) completes this file. The accessors are virtual so
// that tests can stand in a sensor without the sensor-type table.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class CDataItem;

class CSensor {
 public:
  CSensor() = default;
  virtual ~CSensor() = default;

  // Type code: the index into the sensor-type table.
  virtual int GetType() const { return m_nType; }
  // How the collector delivers the type's readings (0 none).
  virtual int GetInterfaceClass() const;
  // Index (0 to 3) of the range in use.
  virtual int GetRange() const { return m_nRange; }
  // Of the current range.
  virtual int GetDecimals() const;
  virtual double GetRangeMin() const;
  virtual double GetRangeMax() const;
  virtual std::string GetUnit() const;
  // The bound column's symbol or description when a column is bound, else
  // the type's default column symbol or description.
  virtual std::string GetSymbol() const;
  virtual std::string GetDescription() const;
  // The type's default column symbol and description.
  virtual std::string GetDefaultSymbol() const;
  virtual std::string GetDefaultDescription() const;

  int m_nType = 0;
  int m_nRange = 0;
  CDataItem* m_pDataItem = nullptr;  // not owned
};
