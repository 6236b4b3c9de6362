// What a data column reads of the sensor bound to it. The acquisition
// side's CSensor implements it, so the data model knows sensors only
// through this interface and includes nothing of acquisition/.
#pragma once
#include <string>

class IBoundSensor {
 public:
  // Type code (a row of the sensor-type table), 0 for no sensor.
  virtual int GetType() const = 0;
  // Index 0 to 3 of the range in use.
  virtual int GetRange() const = 0;
  // Of the current range: decimals, value range and unit.
  virtual int GetDecimals() const = 0;
  virtual double GetRangeMin() const = 0;
  virtual double GetRangeMax() const = 0;
  virtual std::string GetUnit() const = 0;
  // The bound column's symbol or description when a column is bound, else
  // the type's defaults.
  virtual std::string GetSymbol() const = 0;
  virtual std::string GetDescription() const = 0;
  // The type's default column symbol and description.
  virtual std::string GetDefaultSymbol() const = 0;
  virtual std::string GetDefaultDescription() const = 0;
  // The type's name, and the collector channel 0 to 3 (another value when
  // the sensor is not matched to one), for the column's property page.
  virtual std::string GetTypeName() const = 0;
  virtual int GetChannelIndex() const = 0;

 protected:
  ~IBoundSensor() = default;
};
