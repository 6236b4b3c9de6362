// The models of the sampling-mode pages, window-free: each holds its own
// copy of a mode's settings record, decides what its scroll bars accept,
// writes the texts the page shows, and applies the record through the
// controller only when its page is the one showing. The pages of
// acquisition/gui/ forward their controls to them. GUI thread.
#pragma once
#include <string>
#include <vector>

#include "acquisition/CollectManager.h"
#include "acquisition/SampleTables.h"
#include "platform/afx/WinTypes.h"

class CSensor;

// Six significant digits ("%g" as the C runtime writes it).
std::string DoubleToString(double value);
std::string FloatToString(float value);
// String 472: the rate and its reciprocal.
std::string FormatRateText(double rate);
// A time span in milliseconds below 1 s, seconds up to 100 s, minutes up to
// 5400 s, hours above.
std::string FormatTimeText(double seconds);
// A listed sensor as the trigger and photogate combos show it: the type
// name, " - " and the bound column's symbol, "(CH%d)" when matched.
std::string FormatSensorEntry(const CSensor& sensor);

// Scroll-bar events of the pages.
enum ESampleScroll {
  SCROLL_LINE_RIGHT,
  SCROLL_LINE_LEFT,
  SCROLL_PAGE_RIGHT,
  SCROLL_PAGE_LEFT,
  SCROLL_THUMB,  // track or position: the given row
};
// The row a scroll event asks for: towards the right one row up (not past
// lastRow), towards the left one row down (not below 0).
int GetScrollTarget(ESampleScroll code, int position, int thumb, int lastRow);

// The recommended band of the listed sensors, 0.001 to 12500 when they
// give none.
void GetPageRateBand(const CSensorList& sensors, float* minimum, float* maximum);

// What the fixed-frequency, trigger and photogate pages share.
class CSamplingPageModel {
 public:
  explicit CSamplingPageModel(CCollectManager& manager) : m_manager(manager) {}
  virtual ~CSamplingPageModel() = default;
  // Rate bar enabled: the band's ends differ.
  BOOL IsRateBarEnabled() const { return m_fMin != m_fMax ? TRUE : FALSE; }
  float GetBandMin() const { return m_fMin; }
  float GetBandMax() const { return m_fMax; }
  const std::string& GetAdvice() const { return m_strAdvice; }
  // Apply of the property sheet: nothing (and success) unless the page is
  // showing; otherwise the check, then the mode made current. A refusal
  // puts its text into *message and answers FALSE: the sheet stays open.
  BOOL Apply(BOOL active, std::string* message);

 protected:
  virtual BOOL DoApply(std::string* message) = 0;
  void InitBand();

  CCollectManager& m_manager;
  float m_fMin = 0.001f;
  float m_fMax = 12500.0f;
  std::string m_strAdvice;
};

// Fixed frequency (mode 0).
class CTimerPageModel : public CSamplingPageModel {
 public:
  static constexpr int kLastRateRow = kSampleRateRows - 1;
  static constexpr int kLastTimeRow = kSampleTimeRows - 1;

  CTimerPageModel(CCollectManager& manager, const TTimerModeSetting& setting);
  const TTimerModeSetting& GetSetting() const { return m_setting; }
  // TRUE when the row is accepted and stored; a refusal leaves the row and
  // puts its text into the advice.
  BOOL MoveRate(int row);
  BOOL MoveTime(int row);
  void SetTimeLimited(BOOL on) { m_setting.bTimeLimited = on ? 1 : 0; }
  void SetSampleAtZero(BOOL on) { m_setting.bSampleAtZero = on ? 1 : 0; }
  void SetAverage(BOOL on) { m_setting.bAverage = on ? 1 : 0; }
  std::string GetRateText() const;
  std::string GetTimeText() const;  // empty when not limited
  std::string GetPointsText() const;
  std::string GetAverageText() const;  // empty when off

 protected:
  BOOL DoApply(std::string* message) override;

 private:
  void AdviseCheck();
  TTimerModeSetting m_setting;
};

// Trigger (mode 1).
class CTriggerPageModel : public CSamplingPageModel {
 public:
  static constexpr int kLastRateRow = 27;  // at most 1000 points per second
  static constexpr int kLastTimeRow = kSampleTimeRows - 1;
  static constexpr int kKindChange = TRIGGER_EVERY_CHANGE;

  CTriggerPageModel(CCollectManager& manager, const TTriggerModeSetting& setting);
  const TTriggerModeSetting& GetSetting() const { return m_setting; }
  // The combo's entries: every listed sensor in list order.
  const std::vector<std::string>& GetSensorEntries() const { return m_entries; }
  BOOL HasSensors() const { return m_entries.empty() ? FALSE : TRUE; }
  // The combo's selection (-1 none).
  int GetSelection() const { return m_nSelection; }
  void Select(int position);
  // The threshold's decimals and unit of the selected sensor's range.
  int GetDecimals() const;
  std::string GetUnit() const;
  // The condition combo's entries for the kind, and whether it is enabled.
  std::vector<std::string> GetConditionEntries() const;
  BOOL IsConditionEnabled() const { return m_setting.nKind != kKindChange ? TRUE : FALSE; }
  void SetKind(int kind);
  void SetCondition(int condition) { m_setting.nCondition = condition; }
  // One spin step up (+1) or down (-1) of 10^-decimals; FALSE when refused
  // (a negative threshold in kind 2, string 509 as advice).
  BOOL StepThreshold(int direction);
  // A typed threshold; in kind 2 a negative one becomes positive with
  // string 514 as advice.
  void SetThreshold(double value);
  double GetThreshold() const { return m_setting.dThreshold; }
  void SetTimeLimited(BOOL on) { m_setting.bTimeLimited = on ? 1 : 0; }
  BOOL MoveRate(int row);
  BOOL MoveTime(int row);
  std::string GetRateText() const;
  std::string GetTimeText() const;
  std::string GetPointsText() const;

 protected:
  BOOL DoApply(std::string* message) override;

 private:
  BOOL FitsPointLimit(int rateRow, int timeRow) const;
  void AdviseCheck();
  CSensorList m_sensors;
  std::vector<std::string> m_entries;
  int m_nSelection = -1;
  TTriggerModeSetting m_setting;
};

// Manual (mode 2).
class CRecPageModel {
 public:
  CRecPageModel(CCollectManager& manager, const TManualColumns& columns)
      : m_manager(manager), m_columns(columns) {}
  BOOL Apply(BOOL active, std::string* message);

 private:
  CCollectManager& m_manager;
  TManualColumns m_columns;
};

// Photogate (mode 3).
class CGDMPageModel : public CSamplingPageModel {
 public:
  static constexpr int kLastRateRow = kSampleRateRows - 1;
  static constexpr int kSubModes = 4;
  static constexpr int kSubModeProjectile = GDM_SUB_PROJECTILE;

  struct TEntry {
    std::string strText;
    int nData;  // the photogate's list position; -1 every gate on its own
  };
  CGDMPageModel(CCollectManager& manager, const TGDMModeSetting& setting);
  const TGDMModeSetting& GetSetting() const { return m_setting; }
  const std::vector<TEntry>& GetEntries() const { return m_entries; }
  int GetSelection() const { return m_nSelection; }
  void Select(int entry) { m_nSelection = entry; }
  int GetSubMode() const { return m_setting.nSubMode; }
  void SetSubMode(int subMode) { m_setting.nSubMode = subMode; }
  BOOL IsSubModeEnabled(int subMode) const;
  BOOL IsGDMRateBarEnabled() const;
  // Every row is accepted.
  void MoveRate(int row);
  std::string GetRateText() const;
  // The controls into the record: the selected entry's data (above 5
  // counts as -1), the sub-mode, the rate row.
  void SaveControls();

 protected:
  BOOL DoApply(std::string* message) override;

 private:
  void AdviseCheck();
  std::vector<TEntry> m_entries;
  int m_nSelection = -1;
  BOOL m_bHasTimers = FALSE;
  TGDMModeSetting m_setting;
};
