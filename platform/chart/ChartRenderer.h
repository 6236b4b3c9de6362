// Draws a chart model into any wxWidgets device context: the screen's back
// buffer, a bitmap, a printed page. One drawing for all of them, so the
// picture saved or printed is the one on the screen.
#pragma once
#include <wx/dc.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/chart/ChartGeometry.h"
#include "platform/chart/ChartModel.h"

// Text sizes kept by font and text for one kind of context (the chart
// control's memory contexts, which measure alike): every redraw lays out
// and measures the same tick labels and titles, and each measure was a
// text layout of its own, a fifth of a full drawing.
class CChartTextSizes {
 public:
  TChartTextSize Measure(wxDC& dc, const TChartSettings& settings, const std::string& text,
                         bool isTitle);

 private:
  static constexpr std::size_t kMostKept = 4096;  // then they start again
  std::unordered_map<std::string, TChartTextSize> m_sizes;
};

class CChartRenderer {
 public:
  // Draws the picture laid out by `geometry`: background, border, plot,
  // grid, the shown series of both groups, axes with ticks and labels,
  // cursors and titles. With `clip` only that rectangle (edges included) is
  // drawn, and only the curve segments that reach it are computed: this is
  // how added points enter the screen picture, giving the same pixels as a
  // full drawing.
  //
  // Curves go through the context's graphics context at their unrounded
  // (sub-pixel) positions. A point with a missing value on both sides shows
  // as a dot of the line's colour and width (at least 3 pixels across).
  // With `sizes`, texts are measured through it (for contexts that
  // measure as the ones it kept its sizes from).
  static void Draw(wxDC& dc, const CChartModel& model, const CChartGeometry& geometry,
                   const TChartRect* clip = nullptr, CChartTextSizes* sizes = nullptr);

  // The margins (in pixels of `dc`) that hold the labels and titles of the
  // picture laid out by `geometry`, measured with the fonts `dc` draws:
  // automatic margins of the model measured, fixed ones as they are.
  static TChartMarginValues FitMargins(wxDC& dc, const CChartModel& model,
                                       const CChartGeometry& geometry,
                                       CChartTextSizes* sizes = nullptr);

  // The tick labels of every shown axis as Draw places them, measured with
  // the fonts `dc` draws.
  static std::vector<TChartLabel> Labels(wxDC& dc, const CChartModel& model,
                                         const CChartGeometry& geometry);
};
