/*
 * Holds the arithmetic and state steps behind three experiments, apart from any window. Counter
 * bytes go through CGeigerTimeline::OnData into a history of minutes, which the totals text and
 * the chart layout then read. Scan packets are assembled in one process-wide buffer, and the
 * optics functions turn measured lengths into text. The spirometer's ticks become hints and a stop
 * event, whose row count can then serve for the capacity text.
 */
#include "pages/special/SpecialRules.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/ColumnAnalysis.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/SensorCodes.h"
#include "platform/afx/Format.h"

namespace {
// Borrowed, not owned: the installer keeps the object alive until it sets another or null.
ISpecBeeper* g_pBeeper = nullptr;
}

void SetSpecBeeper(ISpecBeeper* beeper) { g_pBeeper = beeper; }
ISpecBeeper* GetSpecBeeper() { return g_pBeeper; }

// ---- Geiger counter ---------------------------------------------------------

void CGeigerTimeline::Restart(ULONGLONG nowMs) {
  m_history.fill(0);
  m_minuteStart = nowMs;
  m_nFirstValid = 9;
  m_lastCounter = 0;
  m_bPrimed = FALSE;
}

CGeigerTimeline::TResult CGeigerTimeline::OnData(int nLen, const BYTE* pData, ULONGLONG nowMs) {
  TResult r;
  if (nLen != 2 || pData == nullptr) return r;
  // The low byte comes first: 34 12 in hex is 0x1234.
  const unsigned c = static_cast<unsigned>(pData[0]) | (static_cast<unsigned>(pData[1]) << 8);
  // The first value only sets the baseline, since pulses counted before it belong to no minute
  // here.
  if (!m_bPrimed) {
    m_lastCounter = c;
    m_bPrimed = TRUE;
    return r;
  }
  // A smaller value: the counter restarted, so it holds that many new pulses.
  const int e = static_cast<int>(c >= m_lastCounter ? c - m_lastCounter : c);
  m_lastCounter = c;
  r.nIncrement = e;
  // A notification with no new pulses is ignored inside the minute, but after the minute's end it
  // still goes to the other branch and closes the minute.
  if (nowMs - m_minuteStart <= kMinuteMs) {
    if (e == 0) return r;
    m_history[9] += e;
  } else {
    // Shifts the history one place to the left, dropping the oldest entry. The pulses of this
    // notification open the new minute, which starts at nowMs rather than at a multiple of 60000.
    std::copy(m_history.begin() + 1, m_history.end(), m_history.begin());
    m_history[9] = e;
    m_minuteStart = nowMs;
    // Keeps falling below 0 after nine complete minutes; GetFirstShown clamps it, so it must not
    // be used as an index directly.
    --m_nFirstValid;
    r.bMinuteChanged = TRUE;
  }
  r.bUsed = TRUE;
  r.bBeep = TRUE;
  return r;
}

int CGeigerTimeline::GetTotal() const {
  int s = 0;
  // Stops at entry 8 because entry 9 is still being counted and would pull the average down.
  for (int i = GetFirstShown(); i <= 8; ++i) s += m_history[i];
  return s;
}

int CGeigerTimeline::GetAverage() const {
  const int m = GetMinutes();
  return m > 0 ? GetTotal() / m : 0;
}

std::string GeigerTotalsText(const CGeigerTimeline& timeline) {
  if (timeline.GetMinutes() == 0) return LoadStr(IDS_GEIGER_TOTALS_EMPTY);
  // The average is per complete minute: the unit says so.
  return FormatString(LoadStr(IDS_GEIGER_TOTALS).c_str(), timeline.GetMinutes(), timeline.GetTotal(),
                      timeline.GetAverage());
}

TGeigerChart LayoutGeigerChart(const CGeigerTimeline& timeline, int width, int height) {
  TGeigerChart chart;
  const auto& h = timeline.GetHistory();
  const int max = *std::max_element(h.begin(), h.end());
  // Leaves about 15 percent of room above the tallest bar. The floor of 101 keeps the scale finite
  // with no counts and the red band's 79 below the top. With a maximum of 40 and a height of 202,
  // top is 101 and the scale 2, so the red band is 44 pixels and the green one 40.
  chart.top = std::max(static_cast<int>(max * 1.15), 101);
  chart.scale = static_cast<double>(height) / chart.top;
  // The bands follow the scale itself, as the bars do: with a scale below 1
  // an integer scale would make the red band vanish.
  chart.redHeight = static_cast<int>((chart.top - 79) * chart.scale);
  chart.greenHeight = static_cast<int>(chart.scale * 20);
  chart.bWarning = max > 80;
  // Ten bars and eleven gaps of 18 (198 in all) fill the width. A width of 698 gives bars of 50 at
  // x = 18, 86 and so on, the tenth ending at 680.
  const int slot = (width - 198) / 10;
  int x = 18;
  for (int i = timeline.GetFirstShown(); i <= 9; ++i) {
    TGeigerBar bar;
    bar.x = x;
    bar.width = slot;
    // One count is added so that an empty minute still shows a bar: at scale 2, 0 counts are 2
    // pixels high.
    bar.height = static_cast<int>((h[i] + 1) * chart.scale);
    bar.value = h[i];
    bar.bInProgress = i == 9;
    chart.bars.push_back(bar);
    x += slot + 18;
  }
  return chart;
}

// ---- double slit ------------------------------------------------------------

TDoubleSlitState& GetDoubleSlitState() {
  static TDoubleSlitState state;
  return state;
}

EScanPacket StoreScanPacket(int nLen, const BYTE* pData) {
  if (nLen != kScanPacketBytes || pData == nullptr) {
    theSyslog.WriteLog(1, TRUE, "SpecLass::OnRecvSpecData data len error %d!=65.", nLen);
    return SCAN_BAD_LENGTH;
  }
  const int s = pData[kScanPacketSamples];
  // The byte after the samples is the packet number. The limit keeps the copy inside the buffer:
  // packet 7 fills bytes 448 to 511, the last of the 512.
  if (s > 7) return SCAN_BAD_NUMBER;
  std::memcpy(GetDoubleSlitState().scan + kScanPacketSamples * s, pData, kScanPacketSamples);
  // Packet 7 alone marks the end of a scan; no tally of the earlier packets is kept.
  return s == 7 ? SCAN_COMPLETE : SCAN_STORED;
}

int ZoomOfRadio(int radio) { return radio == 0 ? 1 : radio == 1 ? 4 : 8; }
int RadioOfZoom(int zoom) { return zoom == 1 ? 0 : zoom == 4 ? 1 : 2; }

double FringeWidthOfParam(WPARAM wParam) {
  // 1500 gives 1.5 mm, and 7000 is held at 6.4, the width of the strip.
  return std::min(static_cast<double>(wParam) * 0.001, 6.4);
}

std::string FringeWidthText(double width) {
  if (width == 0) return LoadStr(IDS_SLIT_FRINGE_NONE);
  return FormatString(LoadStr(IDS_SLIT_FRINGE).c_str(), width);
}

std::string FormatStreamNumber(double value) {
  std::ostringstream out;
  // A stream's default form has six significant digits and no trailing zeros: 1234567 is written
  // 1.23457e+06.
  out << value;
  return out.str();
}

std::string WavelengthText(double slitSpacing, double distance, double fringeWidth) {
  // The first missing value, in this order, chooses the message, and the distance test also keeps
  // the division below from dividing by zero. With spacing 0.25, distance 500 and fringe 1.3 the
  // result is 1.3 * 0.0005 = 0.00065.
  if (slitSpacing == 0) return LoadStr(IDS_SLIT_WAVE_NO_SPACING);
  if (distance == 0) return LoadStr(IDS_SLIT_WAVE_NO_DISTANCE);
  if (fringeWidth == 0) return LoadStr(IDS_SLIT_WAVE_NO_FRINGE);
  const double wavelength = fringeWidth * (slitSpacing / distance);
  return FormatString(LoadStr(IDS_SLIT_WAVE).c_str(), FormatStreamNumber(wavelength).c_str());
}

// ---- spirometer -------------------------------------------------------------

UINT SpirometerHintString(int hint) {
  switch (hint) {
    case SPIRO_HINT_BLOW: return IDS_SPIRO_HINT_BLOW;
    case SPIRO_HINT_HARDER: return IDS_SPIRO_HINT_HARDER;
    case SPIRO_HINT_DONE: return IDS_SPIRO_HINT_DONE;
    default: return IDS_SPIRO_HINT_START;
  }
}

// Compares `running` with the previous tick to find the start and the end of a test. The start
// gives the blow hint, the first rows the harder hint, and the end bStopped with the row count. A
// hint is put in the result only when it is to change, so the window need not redraw on each tick.
CSpirometerSteps::TTick CSpirometerSteps::OnTick(BOOL running, int rowCount) {
  TTick t;
  if (running) {
    if (!m_bWasRunning) {
      m_nHint = t.nHint = SPIRO_HINT_BLOW;
      m_bWasRunning = TRUE;
      m_nRowsAtStop = 0;
    }
    // Testing the present hint makes this fire once per test. If rows are already there on the
    // first running tick, this hint replaces the blow hint in the same result.
    if (m_nRowsAtStop == 0 && rowCount > 0 && m_nHint != SPIRO_HINT_HARDER)
      m_nHint = t.nHint = SPIRO_HINT_HARDER;
  } else if (m_bWasRunning) {
    const int n = rowCount < 0 ? 0 : rowCount;
    m_nRowsAtStop = n;
    m_bWasRunning = FALSE;
    t.bStopped = TRUE;
    t.nRows = n;
    // A test that ends without rows still reports bStopped, but the hint stays as it was.
    if (n > 0) m_nHint = t.nHint = SPIRO_HINT_DONE;
  }
  return t;
}

std::string SpirometerCapacityText(CDataItem* x, CDataItem* y, int rows) {
  if (x == nullptr || y == nullptr || rows <= 0) return std::string();
  double area = 0;
  // One row has no width; first == last would mean the whole column.
  if (rows >= 2) {
    int first = 0, last = rows - 1;
    area = CalcArea(x, y, first, last);
  }
  return FormatString("%.2f", area);
}

CDataItem* FindSpirometerColumn(CDataGroup* group) {
  if (group == nullptr) return nullptr;
  for (int i = group->GetItemCount() - 1; i >= 0; --i) {
    CDataItem* item = group->GetItem(i);
    if (item != nullptr && item->GetSensorType() == SENSOR_SPIROMETER) return item;
  }
  return nullptr;
}

// ---- pictures ---------------------------------------------------------------

std::string SpecPictureFolder(const std::string& programDir) {
  std::string name = LoadStr(IDS_SPEC_PICTURE_FOLDER);  // "\学生实验\"
  // The resource text carries backslashes as separators; they are removed and the path class joins
  // the parts instead.
  name.erase(std::remove(name.begin(), name.end(), '\\'), name.end());
  // Joining an empty name would give the program folder itself, which exists and would be
  // returned.
  if (name.empty()) return std::string();
  const std::filesystem::path folder = std::filesystem::path(programDir) / name;
  std::error_code ec;
  // The error_code form makes a missing or unreadable folder an ordinary "no" instead of an
  // exception.
  if (!std::filesystem::is_directory(folder, ec)) return std::string();
  return folder.string();
}

std::string SpecPictureFilter() {
  std::string filter = LoadStr(IDS_BMP_FILTER);  // "text|*.bmp||"
  while (!filter.empty() && filter.back() == '|') filter.pop_back();
  return filter;
}
