/*
 * Holds the decisions of the chart properties dialog as plain functions over values and texts. The
 * scale choice runs through them: it is read from the profile, narrowed to a valid selection, used
 * to enable the edits and to decide which checks apply, and at last settles where each axis takes
 * its range from.
 */
#include "pages/ChartDialogRules.h"

#include "base/StringIds.h"
#include "base/Utilities.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"

TChartDlgProfile ReadChartDlgProfile() {
  TChartDlgProfile p;
  p.nYScale = GetProfileInt("Chart", "DefYProportion", CHART_SCALE_AUTO);
  p.nXScale = GetProfileInt("Chart", "DefXProportion", CHART_SCALE_MANUAL);
  p.nXTitle = GetProfileInt("Chart", "DefXTitle", 2);
  return p;
}

void WriteChartDlgProfile(int nYScale, int nXScale) {
  WriteProfileInt("Chart", "DefYProportion", nYScale);
  WriteProfileInt("Chart", "DefXProportion", nXScale);
}

int ChartScaleSelection(int value) {
  return value == CHART_SCALE_AUTO || value == CHART_SCALE_MANUAL ? value : -1;
}

// Digits beyond the tenth are lost, so a limit read back from its text can differ from the one
// shown: 1.23456789012 comes back as 1.23456789.
std::string ChartAxisText(double value) { return FormatDouble("%.10g", value); }

double ChartAxisNumber(const std::string& text) { return StringToDouble(text); }

BOOL ChartScaleEditsEnabled(int selection, BOOL& bEnabled) {
  if (selection == CHART_SCALE_AUTO) {
    bEnabled = FALSE;
    return TRUE;
  }
  if (selection == CHART_SCALE_MANUAL) {
    bEnabled = TRUE;
    return TRUE;
  }
  return FALSE;
}

TChartAxisAfterOk ChartAxisAfterOk(int scale, BOOL bColumnsChanged, BOOL bRangeTyped) {
  if (scale == CHART_SCALE_AUTO) return CHART_AXIS_DATA;
  if (scale == CHART_SCALE_MANUAL && (!bColumnsChanged || bRangeTyped)) return CHART_AXIS_TYPED;
  // A scale that is neither automatic nor manual, such as no selection (-1), also ends here.
  return CHART_AXIS_COLUMNS;
}

TChartDlgCheck ValidateChartDialog(const TChartDlgFields& f) {
  // The array order decides which empty edit is reported first. The entries refer to the strings
  // of f and copy nothing.
  const struct {
    const std::string& text;
    int focus;
  } edits[] = {{f.strTop, IDC_CHART_YTOP},
               {f.strBottom, IDC_CHART_YBOTTOM},
               {f.strLeft, IDC_CHART_XLEFT},
               {f.strRight, IDC_CHART_XRIGHT}};
  for (const auto& e : edits)
    if (e.text.empty()) return {FALSE, IDS_VALUE_EMPTY, e.focus};
  // Equal limits fail too, since an axis needs a width. An automatic axis skips the comparison
  // because its typed range is not used.
  if (f.nXScale == CHART_SCALE_MANUAL &&
      ChartAxisNumber(f.strLeft) >= ChartAxisNumber(f.strRight))
    return {FALSE, IDS_LEFT_NOT_BELOW_RIGHT, IDC_CHART_XLEFT};
  if (f.nYScale == CHART_SCALE_MANUAL &&
      ChartAxisNumber(f.strTop) <= ChartAxisNumber(f.strBottom))
    return {FALSE, IDS_LEFT_NOT_BELOW_RIGHT, IDC_CHART_YBOTTOM};
  return {};
}

std::vector<TColumnEntry> ListAllColumns() {
  std::vector<TColumnEntry> entries;
  for (CDataGroup* group : theDataManager.GetGroups()) {
    for (int i = 0; i < group->GetItemCount(); ++i) {
      CDataItem* item = group->GetItem(i);
      // The entry keeps the column's own pointer, so a list must not outlive the columns it names.
      entries.push_back({item->GetFullName(), item});
    }
  }
  return entries;
}

int FindColumnEntry(const std::vector<TColumnEntry>& entries, const CDataItem* item) {
  if (item == nullptr) return -1;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].item == item) return static_cast<int>(i);
  return -1;
}
