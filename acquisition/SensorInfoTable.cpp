#include "acquisition/SensorInfoTable.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "base/Tokenizer.h"
#include "base/Utilities.h"
#include "data/ExprParser.h"
#include "data/SensorCodes.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"
#include "platform/afx/RegularFile.h"
#include "platform/afx/TextFileReader.h"
#include "platform/win/ProgramDir.h"

// A range's conversion formula with its parser, the parser's "@var" cell and
// the lock that guards both. The GUI thread (zeroing, calibration dialogs)
// and the acquisition worker convert through the same range, so the parser
// is created once, under the lock, and every evaluation holds the lock: a
// parser is used by one thread at a time.
// The formula is a function of "@var" alone (the parser has no other
// variable and only pure functions), so the value of each whole reading of
// the collector's 12 bits is kept once computed and read back without the
// lock or the engine: a recording converts every sample of every channel.
class CRangeFormula {
 public:
  explicit CRangeFormula(std::string formula) : m_strFormula(std::move(formula)) {}
  CRangeFormula(const CRangeFormula&) = delete;
  CRangeFormula& operator=(const CRangeFormula&) = delete;

  double Evaluate(double raw) {
    const bool kept = raw >= 0.0 && raw < kKeptReadings && static_cast<double>(static_cast<int>(raw)) == raw;
    if (kept) {
      if (const std::atomic<double>* values = m_pKept.load(std::memory_order_acquire)) {
        const double v = values[static_cast<int>(raw)].load(std::memory_order_relaxed);
        if (!std::isnan(v)) return v;
      }
    }
    return EvaluateAndKeep(raw, kept);
  }

 private:
  // Evaluate's first conversion of a reading (and of every reading not
  // kept), apart so that the kept readings' path stays a few loads inline.
  [[gnu::noinline]] double EvaluateAndKeep(double raw, bool kept) {
    std::lock_guard<std::mutex> guard(m_lock);
    const double v = EvaluateLocked(raw);
    if (kept) {
      if (!m_kept) {
        m_kept = std::make_unique<std::atomic<double>[]>(kKeptReadings);
        for (int i = 0; i < kKeptReadings; ++i) m_kept[i].store(kNotKept, std::memory_order_relaxed);
        m_pKept.store(m_kept.get(), std::memory_order_release);
      }
      m_kept[static_cast<int>(raw)].store(v, std::memory_order_relaxed);
    }
    return v;
  }

  static constexpr int kKeptReadings = 4096;
  // No evaluation answers NaN (see EvaluateLocked): it marks a reading not
  // yet computed.
  static constexpr double kNotKept = std::numeric_limits<double>::quiet_NaN();

  double EvaluateLocked(double raw) {
    if (!m_pParser) {
      m_pParser = std::make_unique<CExprParser>();
      m_pParser->EnableVarFactory(FALSE);
      m_pParser->ClearItemVars();
      m_bUsable = m_pParser->DefineVariable("@var", &m_dVar) &&
                  m_pParser->ParseExpr(m_strFormula);
    }
    // A formula that does not parse converts every reading to 0.0; the
    // parser is kept, so it is not parsed again for every reading.
    if (!m_bUsable) return 0.0;
    m_dVar = raw;
    const double v = m_pParser->Evaluate();
    // Evaluate answers 1e308 for an engine error and for a result that is
    // not finite (1/0, the log of a negative number); such a reading
    // converts to 0.0, as a failed evaluation does.
    if (!std::isfinite(v) || std::fabs(v) >= 1e308) return 0.0;
    return v;
  }

  std::mutex m_lock;
  std::string m_strFormula;
  std::unique_ptr<CExprParser> m_pParser;
  double m_dVar = 0.0;
  bool m_bUsable = false;
  std::unique_ptr<std::atomic<double>[]> m_kept;  // made under the lock
  std::atomic<const std::atomic<double>*> m_pKept{nullptr};
};

namespace {

// The default formula maps the collector's 12-bit readings linearly onto
// the range; "@min" and "@max" are replaced by the file's texts.
const char kDefaultFormula[] = "@min+(@max-@min)*@var/4096.0";

// "@min" and "@max" replaced by the range's texts in one pass over the
// formula: an inserted text is never searched again, so a minimum text that
// itself holds "@max" cannot multiply the formula.
std::string SubstituteRangeTexts(const std::string& formula, const std::string& minText,
                                 const std::string& maxText) {
  std::string out;
  out.reserve(formula.size());
  for (std::size_t i = 0; i < formula.size();) {
    if (formula.compare(i, 4, "@min") == 0) {
      out += minText;
      i += 4;
    } else if (formula.compare(i, 4, "@max") == 0) {
      out += maxText;
      i += 4;
    } else {
      out += formula[i++];
    }
  }
  return out;
}

// Types whose readings are never averaged.
bool IsUnsmoothedType(int type) {
  switch (type) {
    case SENSOR_PHOTOGATE: case SENSOR_FORCE: case SENSOR_SOUND:
    case SENSOR_LIGHT_DISTRIBUTION: case SENSOR_ECG: case SENSOR_GEIGER:
    case SENSOR_TRANSMITTANCE: case SENSOR_BLOOD_PRESSURE: case SENSOR_RESPIRATION:
    case SENSOR_SPIROMETER:
      return true;
    default:
      return false;
  }
}


// An integer as a standard input stream reads it: leading white space
// skipped, reading stops at the first character that cannot continue it.
// FALSE when the text does not begin with a number.
bool StreamInt(const std::string& text, int* value) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  int v = 0;
  in >> v;
  *value = v;  // 0 without a number, the int limit on overflow
  return !in.fail() || v != 0;
}

int StreamIntOrZero(const std::string& text) {
  int v = 0;
  StreamInt(text, &v);
  return v;
}

// The C library's atoi, without its undefined overflow: the leading decimal
// digits (after blanks and a sign), 0 when there are none.
int LeadingInt(const std::string& text) {
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::string Next(CTokenizer& tok) { return std::string(tok.Next("")); }

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A string-table path ("\resource\settings\sensors.kcfg") under the folder.
std::string ProgramPath(const std::string& dir, UINT stringId) {
  std::string rel = LoadStr(stringId);
  for (char& c : rel) {
    if (c == '\\') c = '/';
  }
  return dir + rel;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

double TSensorRange::EvaluateFormula(double raw) const {
  return pFormula ? pFormula->Evaluate(raw) : 0.0;
}

const TSensorRange& TSensorInfo::GetRange(int range) const {
  if (range < 0 || range >= kRanges)
    throw CInvalidArgException(FormatString("sensor range index %d", range));
  return ranges[range];
}

double TSensorInfo::ConvertRaw(int range, double raw) const {
  const TSensorRange& r = GetRange(range);
  switch (nIndex) {
    case SENSOR_PHOTOGATE:
    case SENSOR_TIMER:
      // Photogate and timer readings are times in microseconds.
      return raw * 1e-6;
    case SENSOR_HUMIDITY: {
      // Humidity: the sensor's oscillator frequency falls from 6033 (100 %)
      // to 7351 (0 %); between the points the value falls linearly with the
      // segment's slope (10 per segment width).
      static const int kRaw[11] = {6033, 6186, 6330, 6468, 6600, 6728,
                                   6853, 6976, 7100, 7224, 7351};
      static const double kSlope[10] = {
          0.065359477, 0.069444444, 0.072463768, 0.075757576, 0.078125,
          0.08,        0.081300813, 0.080645161, 0.080645161, 0.078740157};
      if (raw < kRaw[0]) return 100.0;
      if (raw >= kRaw[10]) return 0.0;
      int i = 0;
      while (raw >= kRaw[i + 1]) ++i;
      return (100.0 - 10.0 * i) - (raw - kRaw[i]) * kSlope[i];
    }
    default:
      return r.EvaluateFormula(raw);
  }
}

std::string TSensorInfo::GetSummary() const {
  std::string text;
  switch (nRangeCount) {
    case 1:
      text = FormatString(LoadStr(IDS_RANGE_FIXED).c_str(), ranges[0].strName.c_str());
      break;
    case 2:
      text = FormatString(LoadStr(IDS_RANGES_TWO).c_str(), ranges[0].strName.c_str(),
                          ranges[1].strName.c_str());
      break;
    case 3:
      text = FormatString(LoadStr(IDS_RANGES_THREE).c_str(), ranges[0].strName.c_str(),
                          ranges[1].strName.c_str(), ranges[2].strName.c_str());
      break;
    default:
      break;
  }
  text += "    ";
  text += FormatString(LoadStr(IDS_DEFAULT_RATE).c_str(),
                       FormatStreamDefault(static_cast<double>(fDefaultRate)).c_str());
  return text;
}

// ---------------------------------------------------------------------------
// Table

BOOL CSensorInfoTable::ParseLine(const std::string& line, int index, TSensorInfo& info) {
  CTokenizer tok(line, '\t');
  int id = 0;
  if (!StreamInt(Next(tok), &id) || id < 0) return FALSE;

  info = TSensorInfo();
  info.nIndex = index;
  info.nId = id;
  info.nListed = LeadingInt(Next(tok));
  info.strName = Next(tok);
  info.nInterfaceClass = LeadingInt(Next(tok));
  info.strText = Next(tok);
  info.strSymbol = Next(tok);
  info.strDescription = Next(tok);
  static const int kSubjectBits[3] = {1, 2, 4};
  for (int bit : kSubjectBits) {
    if (Next(tok) == "*") info.nSubjects |= bit;
  }

  for (TSensorRange& range : info.ranges) {
    const std::string nameLabel = TrimRightText(Next(tok), " )");
    const std::string calibration = Next(tok);
    const std::string minText = Next(tok);
    const std::string maxText = Next(tok);
    const std::string decimals = Next(tok);
    const std::string unit = Next(tok);
    const std::string formula = Next(tok);
    if (nameLabel.empty()) continue;  // an unused range: its fields are skipped

    ++info.nRangeCount;
    const std::size_t paren = nameLabel.find('(');
    if (paren == std::string::npos) {
      range.strLabel = nameLabel;
    } else {
      range.strName = nameLabel.substr(0, paren);
      range.strLabel = nameLabel.substr(paren + 1);
    }
    range.strCalibration = TrimText(calibration, " \t\r\n");
    if (range.strCalibration == "-1") range.strCalibration.clear();
    range.nCalibKind = range.strCalibration.empty()                          ? 0
                       : range.strCalibration.find(',') != std::string::npos ? 2
                                                                             : 1;
    range.dMin = StringToDouble(minText);
    range.dMax = StringToDouble(maxText);
    range.nDecimals = StreamIntOrZero(decimals);
    range.strUnit = unit;
    std::string f = TrimText(formula, " \t\"");
    if (f.empty()) f = kDefaultFormula;
    // The texts of the file, as written: a minimum of -10 gives "10--10".
    f = SubstituteRangeTexts(f, minText, maxText);
    range.strFormula = f;
    range.pFormula = std::make_shared<CRangeFormula>(f);
  }

  info.fDefaultRate = static_cast<float>(StringToDouble(Next(tok)));
  info.fMinRate = static_cast<float>(StringToDouble(Next(tok)));
  info.fMaxRate = static_cast<float>(StringToDouble(Next(tok)));
  info.dDefaultSpan = StringToDouble(Next(tok));

  const std::string manual = Next(tok);
  if (manual.empty()) {
    info.nNoManual = 1;
    info.manual.nCount = 0;
  } else {
    info.nNoManual = 0;
    CTokenizer parts(manual, ',');
    int count = StreamIntOrZero(TrimLeftText(Next(parts), " \""));
    // The record holds two columns: further triples are read past and
    // dropped, never stored beyond it.
    if (count > TManualColumns::kMaxColumns) {
      theSyslog.WriteLog(1, TRUE, "sensors.kcfg: type %d lists %d manual columns, only %d are kept\n",
                         index, count, TManualColumns::kMaxColumns);
      count = TManualColumns::kMaxColumns;
    }
    if (count < 0) count = 0;
    info.manual.nCount = count;
    for (int i = 0; i < count; ++i) {
      info.manual.columns[i].strTitle = Next(parts);
      info.manual.columns[i].strSymbol = Next(parts);
      info.manual.columns[i].strUnit = Next(parts);
    }
  }

  info.nSmoothing = IsUnsmoothedType(index) ? 0 : 1;
  return TRUE;
}

namespace {

// What makes an accepted line unusable, empty when nothing does.
std::string RecordFault(const TSensorInfo& info) {
  // The type code is the line's position: a line lost or garbled before
  // this one would record every later type under the wrong sensor.
  if (info.nId != info.nIndex) {
    return FormatString("the line of type %d stands where type %d belongs (a line before it is "
                        "missing or damaged)",
                        info.nId, info.nIndex);
  }
  // Classes beyond 6 would index past the per-class counters of the
  // controller and the handler choice.
  if (info.nInterfaceClass < 0 || info.nInterfaceClass >= SENSOR_CLASS_COUNT)
    return FormatString("type %d has the interface class %d, not one of 0 to 6", info.nIndex,
                        info.nInterfaceClass);
  // A negative minimum marks an exclusive type; the band and the sampling
  // tables need a default and a maximum above zero.
  if (!std::isfinite(info.fMinRate))
    return FormatString("type %d has a minimum rate that is no number", info.nIndex);
  if (!std::isfinite(info.fDefaultRate) || info.fDefaultRate <= 0.0f)
    return FormatString("type %d has the default rate %s, not a number above zero", info.nIndex,
                        FormatStreamDefault(info.fDefaultRate).c_str());
  if (!std::isfinite(info.fMaxRate) || info.fMaxRate <= 0.0f)
    return FormatString("type %d has the maximum rate %s, not a number above zero", info.nIndex,
                        FormatStreamDefault(info.fMaxRate).c_str());
  return std::string();
}

// A type the sensor-choice dialog can offer: a real code, listed, named.
bool IsUsableType(const TSensorInfo& info) {
  return info.nIndex >= CSensorInfoTable::kFirstType && info.nIndex <= CSensorInfoTable::kLastType &&
         info.nListed != 0 && !info.strName.empty();
}

}  // namespace

BOOL CSensorInfoTable::LoadStream(std::istream& in) {
  m_bDamaged = false;
  CTextFileReader reader(in);
  std::vector<TSensorInfo> records;
  std::string line;
  TSensorInfo info;
  bool usable = false;
  for (int number = 1; reader.ReadLine(line); ++number) {
    if (!ParseLine(line, GetSize() + static_cast<int>(records.size()), info)) continue;
    std::string fault = RecordFault(info);
    if (!fault.empty()) {
      m_bDamaged = true;
      m_damage = {number, std::move(fault)};
      return FALSE;
    }
    usable = usable || IsUsableType(info);
    records.push_back(info);
  }
  if (!usable) {
    m_bDamaged = true;
    m_damage = {0, "no type from 1 to 81 is offered with a name"};
    return FALSE;
  }
  m_records.insert(m_records.end(), records.begin(), records.end());
  return TRUE;
}

BOOL CSensorInfoTable::LoadFile(const std::string& path) {
  m_strPath = path;
  m_bDamaged = false;
  std::string text, refusal;
  int openError = 0;
  BOOL loaded = FALSE;
  if (!ReadBoundedTextFile(path, kSensorFileLimits, text, refusal, &openError)) {
    // A folder or a FIFO in the file's place, a file too large or with a
    // line too long for a sensor table, or one that cannot be read, is a
    // damaged installation; a file that is not there (or not readable) is
    // a missing one.
    if (openError != 0 && openError != EISDIR && openError != kNotRegularFileError) return FALSE;
    m_bDamaged = true;
    m_damage = {0, openError != 0 ? DescribeFileError(openError) : refusal};
  } else {
    std::istringstream in(text);
    loaded = LoadStream(in);
  }
  if (m_bDamaged) {
    if (m_damage.nLine > 0)
      theSyslog.WriteLog(1, TRUE, "the sensor-type file %s cannot be used, line %d: %s\n", path.c_str(),
                         m_damage.nLine, m_damage.strReason.c_str());
    else
      theSyslog.WriteLog(1, TRUE, "the sensor-type file %s cannot be used: %s\n", path.c_str(),
                         m_damage.strReason.c_str());
  }
  return loaded;
}

std::string CSensorInfoTable::GetLoadFailureText() const {
  if (!m_bDamaged) return LoadStr(IDS_SENSOR_FILE_MISSING);
  if (m_damage.nLine > 0)
    return FormatString(LoadStr(IDS_SENSOR_FILE_DAMAGED).c_str(), m_strPath.c_str(), m_damage.nLine);
  return FormatString(LoadStr(IDS_SENSOR_FILE_UNUSABLE).c_str(), m_strPath.c_str());
}

BOOL CSensorInfoTable::Load() { return LoadFrom(GetProgramDir()); }

BOOL CSensorInfoTable::LoadFrom(const std::string& programDir) {
  return LoadFile(ProgramPath(programDir, IDS_SENSOR_FILE));
}

BOOL CSensorInfoTable::LoadBitmaps() { return LoadBitmapsFrom(GetProgramDir()); }

BOOL CSensorInfoTable::LoadBitmapsFrom(const std::string& programDir) {
  const std::string folder = ProgramPath(programDir, IDS_BITMAP_FOLDER);
  for (int i = GetSize() - 1; i >= 0; --i) {
    const std::string path = FormatString("%s/%d.bmp", folder.c_str(), i);
    m_records[static_cast<std::size_t>(i)].strPicture = FileExists(path) ? path : std::string();
  }
  return TRUE;
}

void CSensorInfoTable::FreeBitmaps() {
  for (TSensorInfo& info : m_records) info.strPicture.clear();
}

void CSensorInfoTable::RemoveAll() { m_records.clear(); }

const TSensorInfo& CSensorInfoTable::GetAt(int type) const {
  if (type < 0 || type >= GetSize())
    throw CInvalidArgException(FormatString("sensor type %d is not in the table", type));
  return m_records[static_cast<std::size_t>(type)];
}

const TSensorInfo* CSensorInfoTable::Find(int type) const {
  if (type < 0 || type >= GetSize()) return nullptr;
  return &m_records[static_cast<std::size_t>(type)];
}

BOOL CSensorInfoTable::IsSensorType(int type) const {
  return type >= kFirstType && type <= kLastType && type < GetSize();
}

std::string CSensorInfoTable::GetSensorTypeName(int type) const {
  return IsSensorType(type) ? GetAt(type).strName : LoadStr(IDS_WRONG_SENSOR);
}

int CSensorInfoTable::GetInterfaceClassOf(int type) const {
  return IsSensorType(type) ? GetAt(type).nInterfaceClass : 0;
}

std::string GetSensorTypeName(int type) { return theSensorInfoTable.GetSensorTypeName(type); }
