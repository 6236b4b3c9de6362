// The sampling-rate and time-span tables every rate or time the user can
// choose comes from, and the rules built on them and on the sensor-type
// table: point counts, the recommended rate band of a set of sensors, which
// sensors may work together, which one leads a recording, and the automatic
// rate and time of a sensor set. Window-free; called on the GUI thread.
//
// Settings records store row indexes into these tables, never free numbers.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CSensor;

// The controller's sensor list, in the order the sensors were added.
using CSensorList = std::vector<CSensor*>;

// One row of SampleRateTable.
struct TSampleRate {
  int nRow;          // the row's own index
  double dRate;      // points per second
  int nBaseRate;     // per-channel rate the collector really samples at
  int nDivider;      // collector divider
  int nDecimation;   // base rate / rate
  int nReserved;     // always 16; read by no rule
  int nScanFlag;     // 4: scan all four channels with nDivider; 0: computed
  int nWindow;       // averaging window, min(50, decimation)
};

constexpr int kSampleRateRows = 36;
constexpr int kSampleTimeRows = 45;
// The data model holds at most this many values per column; the sampling
// checks keep a setting's points within it.
constexpr int kMaxSamplePoints = 40000;

extern const TSampleRate SampleRateTable[kSampleRateRows];
extern const double SampleTimeTable[kSampleTimeRows];

// Row access with the table's bounds check: a row outside the table raises
// CInvalidArgException (settings records are checked when they are read).
const TSampleRate& GetRateRow(int row);
double GetTimeOfRow(int row);

// The first row whose rate differs from `rate` by less than 0.0001; -1.
int FindRateRow(double rate);
// The first row whose time differs from `seconds` by less than 0.001; -1.
int FindTimeRow(double seconds);
// The row of the table rate (time) closest to the argument, for values that
// are not table values (a sensor type whose default rate is not a table
// rate): a settings record never holds -1. Ties go to the lower row.
int FindNearestRateRow(double rate);
int FindNearestTimeRow(double seconds);

// (int)(rate x time), plus 1 when sampleAtZero; below 1 or beyond the int
// range gives 1.
int GetSampleCount(int rateRow, int timeRow, BOOL sampleAtZero);

// Decimals of the time column at a rate: multiply by 0.1 while above 1 and
// count (200 gives 3, 10 gives 1, 0.5 gives 0).
int GetRateTimeDecimals(double rate);

// Sensor-type rules. Type codes that are no sensor type (outside 1 to 81 or
// not a row of the sensor-type table) are never used as an index.
BOOL IsExclusiveType(int type);
BOOL CanCoexist(int newType, int listedType);
// The admission test of a new sensor of `newType` against the listed ones;
// the refusal text goes to *message.
BOOL CheckAddSensor(const CSensorList& sensors, int newType, std::string* message);

// Rate and time of a sensor set; always TRUE.
BOOL DeriveRateAndTime(const CSensorList& sensors, float* rate, double* seconds);
BOOL GetRateLimits(const CSensorList& sensors, float* minimum, float* maximum);

// The leading sensor: class 5, else 4 (unless noTimerClasses), else 2, 1, 3;
// within a class the last listed sensor of it. Empty list: message 632 when
// report is set. FALSE and null when none qualifies.
BOOL PickPrimarySensor(const CSensorList& sensors, CSensor** result,
                       std::string* message, BOOL noTimerClasses, BOOL report);
// The same choice as a zero-based list position (-1 when none); an empty
// list always gives message 632.
BOOL PickTriggerSensor(const CSensorList& sensors, int* position,
                       std::string* message, BOOL noTimerClasses);

// Number of listed sensors of an interface class.
int CountSensorsOfClass(const CSensorList& sensors, int interfaceClass);
// The rate-band advice: for the first listed sensor whose type's band
// (widened by 0.0005) does not contain `rate`, the text of `stringId` with
// its type name and band, and TRUE; FALSE when every band holds the rate.
BOOL FindRateBandWarning(const CSensorList& sensors, double rate, UINT stringId,
                         std::string* message);
