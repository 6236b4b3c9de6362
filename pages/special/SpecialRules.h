// What the special-experiment windows compute, window-free: the Geiger
// counter's minute timeline and its chart layout, the double slit's scan
// assembly, zoom and optics texts, the spirometer's test steps and vital
// capacity, the folder the picture dialog starts in, and the beeper through
// which counted pulses are heard (tests count beeps; the program beeps
// through the toolkit).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataItem;

// ---- beeper -----------------------------------------------------------------

class ISpecBeeper {
 public:
  virtual ~ISpecBeeper() = default;
  virtual void Beep() = 0;
};
// The installed beeper (nullptr: none, the window uses the toolkit's bell).
void SetSpecBeeper(ISpecBeeper* beeper);
ISpecBeeper* GetSpecBeeper();

// ---- Geiger counter ---------------------------------------------------------

// The minute timeline of a running 16-bit pulse counter. Entries 0 to 8 of
// the history are the last nine complete minutes, oldest first; entry 9 is
// the minute in progress.
class CGeigerTimeline {
 public:
  static constexpr int kEntries = 10;
  static constexpr ULONGLONG kMinuteMs = 60000;

  // What one notification did.
  struct TResult {
    BOOL bUsed = FALSE;         // FALSE: ignored (not 2 bytes, priming, or nothing new)
    BOOL bMinuteChanged = FALSE;
    BOOL bBeep = FALSE;         // counted pulses, or a minute change
    int nIncrement = 0;
  };

  explicit CGeigerTimeline(ULONGLONG nowMs = 0) { Restart(nowMs); }

  // Forgets everything: the next value only primes.
  void Restart(ULONGLONG nowMs);
  // The bytes of one notification at tick `nowMs`.
  TResult OnData(int nLen, const BYTE* pData, ULONGLONG nowMs);

  const std::array<int, kEntries>& GetHistory() const { return m_history; }
  // The oldest entry holding a complete minute, 9 when none (never below 0).
  int GetFirstShown() const { return m_nFirstValid < 0 ? 0 : m_nFirstValid; }
  int GetFirstValidRaw() const { return m_nFirstValid; }
  // Complete minutes (0 to 9) and their sum.
  int GetMinutes() const { return 9 - GetFirstShown(); }
  int GetTotal() const;
  // The average per complete minute (integer quotient), 0 without minutes.
  int GetAverage() const;
  BOOL IsPrimed() const { return m_bPrimed; }

 private:
  std::array<int, kEntries> m_history{};
  ULONGLONG m_minuteStart = 0;
  int m_nFirstValid = 9;
  unsigned m_lastCounter = 0;
  BOOL m_bPrimed = FALSE;
};

// The totals line: "总计：" before the first complete minute, else the
// minutes, the count and the average per minute.
std::string GeigerTotalsText(const CGeigerTimeline& timeline);

// The chart of the timeline in an area W × H (pixels from the area's
// top-left corner).
struct TGeigerBar {
  int x = 0;        // left edge
  int width = 0;
  int height = 0;   // from the bottom edge upward
  int value = 0;
  BOOL bInProgress = FALSE;  // the minute in progress (drawn white)
};
struct TGeigerChart {
  int top = 101;          // the count at the top edge
  double scale = 0;       // pixels per count
  int redHeight = 0;      // band from the top edge down (counts above 79)
  int greenHeight = 0;    // band along the bottom edge (counts up to 20)
  BOOL bWarning = FALSE;  // a minute above 80: the warning picture
  std::vector<TGeigerBar> bars;
};
TGeigerChart LayoutGeigerChart(const CGeigerTimeline& timeline, int width, int height);

// ---- double slit ------------------------------------------------------------

constexpr int kScanSamples = 512;
constexpr int kScanPacketSamples = 64;
constexpr int kScanPacketBytes = 65;

// The scan buffer and the zoom factor belong to the process: the zoom
// survives closing and reopening the window, the buffer is zeroed when a
// window is made.
struct TDoubleSlitState {
  BYTE scan[kScanSamples] = {};
  int nZoom = 1;
};
TDoubleSlitState& GetDoubleSlitState();

// What a scan packet did.
enum EScanPacket {
  SCAN_BAD_LENGTH = 0,  // logged and dropped
  SCAN_BAD_NUMBER = 1,  // packet number above 7, dropped
  SCAN_STORED = 2,      // packets 0 to 6
  SCAN_COMPLETE = 3,    // packet 7: the scan is ready to show
};
// Stores one packet into the process's scan buffer; a wrong length writes
// the log line.
EScanPacket StoreScanPacket(int nLen, const BYTE* pData);

// Point i of the scan: x in mm over the 6.4 mm strip, y the intensity
// (sample / 51, so 255 is 5.0).
inline double ScanPointX(int i) { return i * 0.0125 - 3.2; }
inline double ScanPointY(BYTE sample) { return sample * 0.0196078431372549; }

// The zoom factor of a radio (0, 1, 2 → 1, 4, 8) and back (1 → 0, 4 → 1,
// any other → 2).
int ZoomOfRadio(int radio);
int RadioOfZoom(int zoom);
// Half the strip shown at `zoom` (3.2 / zoom) and the axis's half span.
inline double ZoomHalfWidth(int zoom) { return 3.2 / (zoom < 1 ? 1 : zoom); }
inline double ZoomAxisHalf(int zoom) { return ZoomHalfWidth(zoom) * 1.09375; }

// The cursor graph's distance (thousandths of a mm) as a fringe width in
// mm, at most 6.4.
double FringeWidthOfParam(WPARAM wParam);
std::string FringeWidthText(double width);
// The wavelength line; the number in a stream's default form.
std::string WavelengthText(double slitSpacing, double distance, double fringeWidth);
// fringe × spacing / distance, the number a stream's default form writes.
std::string FormatStreamNumber(double value);

// ---- spirometer -------------------------------------------------------------

enum { SPIRO_HINT_START = 0, SPIRO_HINT_BLOW = 1, SPIRO_HINT_HARDER = 2, SPIRO_HINT_DONE = 3 };
UINT SpirometerHintString(int hint);

// The 100 ms tick of the spirometer window as steps.
class CSpirometerSteps {
 public:
  struct TTick {
    int nHint = -1;          // the hint to show, -1 unchanged
    BOOL bStopped = FALSE;   // the test ended at this tick
    int nRows = 0;           // with bStopped: the rows of the test
  };
  // The start button was pressed.
  void OnStartPressed() { m_nHint = SPIRO_HINT_BLOW; }
  TTick OnTick(BOOL running, int rowCount);
  int GetHint() const { return m_nHint; }
  BOOL WasRunning() const { return m_bWasRunning; }

 private:
  BOOL m_bWasRunning = FALSE;
  int m_nRowsAtStop = 0;
  int m_nHint = SPIRO_HINT_START;
};

// The vital capacity over rows 0 .. rows − 1 of y against x, "%.2f"; the
// empty text without columns.
std::string SpirometerCapacityText(CDataItem* x, CDataItem* y, int rows);
// The pressure column: the last column of the group's columns whose sensor
// type is 56, searched from the end.
class CDataGroup;
CDataItem* FindSpirometerColumn(CDataGroup* group);

// ---- pictures ---------------------------------------------------------------

// The folder the picture dialog starts in: the students' experiment folder
// under the program folder when it exists, else the empty text (the
// dialog's own choice). The process's working folder is never changed.
std::string SpecPictureFolder(const std::string& programDir);
// The save dialog's filter without its closing "||".
std::string SpecPictureFilter();
