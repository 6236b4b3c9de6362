// Sensor type codes and interface classes that the code branches on. A type
// code is a row of the sensor-type table (resource/settings/sensors.kcfg);
// the names say what the code does with that row, the file names the
// sensor. The interface class (field 4 of a row) decides the data path.
// Lists of codes (the unsmoothed types, the types without zeroing) stay one
// table each, beside the rule that reads them.
#pragma once

// Type codes.
enum : int {
  SENSOR_NONE = 0,                // no sensor
  SENSOR_PHOTOGATE = 2,           // timing in µs; range 1 counts (drops)
  SENSOR_MOTION = 3,              // ultrasonic echo distance
  SENSOR_FORCE = 4,
  SENSOR_SOUND = 9,               // range 1: level averaged over 128 readings
  SENSOR_LIGHT_DISTRIBUTION = 10, // line-scan light sensor (double slit)
  SENSOR_ECG = 11,
  SENSOR_GEIGER = 16,             // Geiger counter
  SENSOR_CONDUCTIVITY = 18,       // scaled by the cell constant
  SENSOR_MULTIPLE = 19,           // used several at once: symbols get A, B, C
  SENSOR_DIGITAL_CO2 = 21,
  SENSOR_TRANSMITTANCE = 23,
  SENSOR_HUMIDITY = 24,           // converted by a table, not a formula
  SENSOR_HEART_RATE = 25,         // 1 point/s beat rate, 200/s waveform
  SENSOR_DISPLACEMENT = 26,       // split-transmitter echo distance
  SENSOR_BLOOD_PRESSURE = 27,
  SENSOR_RESPIRATION = 28,
  SENSOR_EXTENDED_TIMING = 29,    // its analog values reach no handler
  SENSOR_AC_VOLTAGE = 30,
  SENSOR_AC_CURRENT = 31,
  SENSOR_TIMER = 40,              // timer accessory, timing in µs
  SENSOR_CONTACT_PLATE = 49,      // projectile flight time
  SENSOR_SPIROMETER = 56,
  SENSOR_CODE_END = 82,           // this code and those above name no sensor
};

// Ranges with a meaning of their own.
enum : int {
  PHOTOGATE_RANGE_COUNTING = 1,  // the photogate counts instead of timing
  PHOTOGATE_RANGE_GRATING = 3,   // the photogate times a grating
  SOUND_RANGE_LEVEL = 1,
  AC_RANGE_LEVEL = 2,            // AC voltage and current: level averaged over 128 readings
  HEART_RATE_RANGE_BEATS = 0,
};

// Interface classes 0 to 6.
enum : int {
  SENSOR_CLASS_NONE = 0,         // no data path
  SENSOR_CLASS_ANALOG = 1,       // 12-bit readings of the analog channels
  SENSOR_CLASS_ECHO = 2,         // timer events, rows aligned on it
  SENSOR_CLASS_EXTENDED = 3,     // extended packets
  SENSOR_CLASS_PHOTOGATE = 4,    // timer events of the photogate family
  SENSOR_CLASS_UNCONFIGURED = 5, // needs no collector configuration
  SENSOR_CLASS_SPECIAL = 6,      // extended packets for a special window
  SENSOR_CLASS_COUNT = 7,
};
