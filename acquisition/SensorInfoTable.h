// The sensor-type table `theSensorInfoTable`: one record per sensor type,
// indexed by the type code the collector reports, read once at start-up from
// the text file resource/settings/sensors.kcfg. Window-free: a type's picture
// is kept as its file path and decoded by the window code that shows it.
#pragma once
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CRangeFormula;

// One measuring range of a sensor type.
struct TSensorRange {
  std::string strName;          // display name ("±20V")
  std::string strLabel;         // text in parentheses after the name (the resolution)
  std::string strCalibration;   // calibration standards as written; empty: none
  double dMin = 0.0;
  double dMax = 0.0;
  int nDecimals = 0;
  std::string strUnit;
  std::string strFormula;       // raw reading "@var" to physical value
  int nCalibKind = 0;           // 0 none, 1 one-point, 2 two-point
  // The range's formula parser with its "@var" cell and its lock, on the heap
  // and shared, so records copy as whole values while every copy converts
  // through the one parser. Created with the range; the parser inside is
  // built by the first conversion.
  std::shared_ptr<CRangeFormula> pFormula;

  // The range's formula applied to a raw reading; 0.0 when it cannot be
  // evaluated (or gives no finite value). Safe from any thread.
  double EvaluateFormula(double raw) const;
};

// One hand-entered column a sensor type proposes (or the manual mode's).
struct TManualColumn {
  std::string strTitle;
  std::string strSymbol;
  std::string strUnit;
};

// Up to two hand-entered columns; also the manual sampling mode's record.
struct TManualColumns {
  static constexpr int kMaxColumns = 2;
  int nCount = 0;
  TManualColumn columns[kMaxColumns];
};

// One sensor type.
struct TSensorInfo {
  static constexpr int kRanges = 4;

  int nIndex = 0;           // position in the table = the type code
  int nId = 0;              // first field of the file line
  int nInterfaceClass = 0;  // 0 none, 1 analog, 2/4 timer, 3/6 extended, 5 no config
  int nListed = 0;          // offered by the sensor-choice dialog
  int nSmoothing = 1;       // readings may be averaged
  std::string strName;
  std::string strText;      // second line in the sensor-choice dialog
  std::string strSymbol;    // default column symbol
  std::string strDescription;
  int nSubjects = 0;        // 1 physics, 2 chemistry, 4 biology
  TSensorRange ranges[kRanges];
  int nRangeCount = 0;
  float fMinRate = 0.0f;    // negative: an exclusive type
  float fMaxRate = 0.0f;
  int nNoManual = 1;
  float fDefaultRate = 0.0f;
  double dDefaultSpan = 0.0;
  TManualColumns manual;
  std::string strPicture;   // picture file, empty when the type has none

  // The type's conversion of a raw reading in range `range` (0 to 3; another
  // index raises CInvalidArgException).
  double ConvertRaw(int range, double raw) const;
  // One line for the sensor-choice dialog: the ranges and the default rate.
  std::string GetSummary() const;
  const TSensorRange& GetRange(int range) const;
};

// Why a sensor-type file cannot be used: the line of the fault (from 1; 0
// for the file as a whole) and what is wrong there.
struct TSensorFileDamage {
  int nLine = 0;
  std::string strReason;
};

class CSensorInfoTable {
 public:
  // Type codes that name real sensors.
  static constexpr int kFirstType = 1;
  static constexpr int kLastType = 81;

  CSensorInfoTable() = default;
  CSensorInfoTable(const CSensorInfoTable&) = delete;
  CSensorInfoTable& operator=(const CSensorInfoTable&) = delete;

  // Reads resource/settings/sensors.kcfg of the program folder. FALSE when
  // the file cannot be opened or is damaged; nothing is appended then.
  // Damaged: an accepted line whose first field is not its type code (a
  // line lost or garbled before it would shift every later type), an
  // interface class outside 0 to 6, a rate that is not finite, a default
  // or maximum rate not above zero; or a file that is no regular file or
  // yields no type 1 to 81 that is offered and named (empty, random bytes,
  // fields not separated by tabs).
  BOOL Load();
  // The same below another program folder.
  BOOL LoadFrom(const std::string& programDir);
  BOOL LoadFile(const std::string& path);
  // Appends the records of the file text read from `in`; FALSE, and
  // nothing appended, for a damaged text.
  BOOL LoadStream(std::istream& in);
  // Why the last load failed: null when it did not fail or the file could
  // not be opened.
  const TSensorFileDamage* GetDamage() const { return m_bDamaged ? &m_damage : nullptr; }
  // The message of the last failed load for the user: string 167 for a
  // file that cannot be opened, otherwise the file and the line at fault.
  std::string GetLoadFailureText() const;
  // Keeps, for every type, the path of resource/bitmaps/<code>.bmp of the
  // program folder (of programDir) when that file exists. Always TRUE.
  BOOL LoadBitmaps();
  BOOL LoadBitmapsFrom(const std::string& programDir);
  void FreeBitmaps();
  void RemoveAll();

  int GetSize() const { return static_cast<int>(m_records.size()); }
  // The record of a type code; CInvalidArgException outside 0 to size-1.
  const TSensorInfo& GetAt(int type) const;
  const TSensorInfo& operator[](int type) const { return GetAt(type); }
  // The record, or null for a code that is no row of the table.
  const TSensorInfo* Find(int type) const;
  // TRUE for a code that names a real sensor: 1 to 81 and a row of the table.
  // Codes from outside (a collector's frame header, a document) are checked
  // with it before they are used as an index.
  BOOL IsSensorType(int type) const;
  // The type name, or string 183 for a code that is no sensor type.
  std::string GetSensorTypeName(int type) const;
  // The interface class of a type code from outside: 0 (none) for a code
  // that is no sensor type.
  int GetInterfaceClassOf(int type) const;

  // Parses one line of the file into a record (index and id set from the
  // caller's count and field 1). FALSE when the line is skipped.
  static BOOL ParseLine(const std::string& line, int index, TSensorInfo& info);

 private:
  std::vector<TSensorInfo> m_records;
  std::string m_strPath;  // the file of the last load
  bool m_bDamaged = false;
  TSensorFileDamage m_damage;
};

extern CSensorInfoTable theSensorInfoTable;

// The type name of a code, string 183 for a code that is no sensor type.
std::string GetSensorTypeName(int type);
