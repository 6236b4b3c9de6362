// Where things go in a chart picture: the plot rectangle, data to pixel and
// back, tick positions and texts, segment clipping and the pixels that added
// points cover. Window-free.
//
// Pixels map linearly: X min lies on the plot's left edge and X max on its
// right edge, Y min on its bottom edge and Y max on its top edge, so
//   x = X min + (px − left) × (X max − X min) / (right − left)
//   y = Y min + (bottom − py) × (Y max − Y min) / (bottom − top),
// the same arithmetic the chart window uses for its own tools.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/chart/ChartTypes.h"

class CChartAxis;
class CChartModel;

// Margins of a picture in its own pixels.
struct TChartMarginValues {
  LONG top = 0, bottom = 0, left = 0, right = 0;
  bool operator==(const TChartMarginValues&) const = default;
};

class CChartGeometry {
 public:
  // The control's own picture: the plot from its area and margins.
  static CChartGeometry ForControl(const CChartModel& model);
  // The picture laid into `target` (a bitmap, a printed page), `scale`
  // device pixels to one control pixel: the area keeps its distances from
  // the control's edges and the margins their widths, both scaled.
  static CChartGeometry ForTarget(const CChartModel& model, const TChartRect& target,
                                  double scale);

  // The same picture with other margins (in its own pixels) on the sides
  // the model has automatic, the others kept.
  CChartGeometry WithAutoMargins(const CChartModel& model, const TChartMarginValues& margins) const;
  TChartMarginValues Margins() const;

  const TChartRect& Frame() const { return m_frame; }  // the whole picture
  const TChartRect& Area() const { return m_area; }
  const TChartRect& Plot() const { return m_plot; }
  double Scale() const { return m_scale; }

  // Unrounded pixel positions; an axis of no span maps everything to its
  // minimum's edge. Inline: the renderer maps every point through these.
  double XToPixel(double x) const { return m_plot.left + (x - m_xMin) * m_kx; }
  double YToPixel(double y) const { return m_plot.bottom + (y - m_yMin) * m_ky; }
  double Y2ToPixel(double y) const { return m_plot.bottom + (y - m_y2Min) * m_ky2; }
  double PixelToX(double px) const;
  double PixelToY(double py) const;

  double XMin() const { return m_xMin; }
  double XMax() const { return m_xMax; }
  double YMin() const { return m_yMin; }
  double YMax() const { return m_yMax; }
  double Y2Min() const { return m_y2Min; }
  double Y2Max() const { return m_y2Max; }

  // The pixel row of the X axis line (the zero line when Y min < 0 < Y max,
  // else the plot's bottom) and the pixel column of the Y axis line (the
  // zero line when X min < 0 < X max, else the plot's left edge).
  LONG XAxisLine() const;
  LONG YAxisLine() const;

  // The pixels that the points of series group `group` added since the
  // last drawing cover (lines from the last drawn point, markers), within
  // the plot, edges included; without pixels (HasPixels false) when there
  // are none.
  TChartRect AppendBounds(const CChartModel& model, int group) const;

 private:
  void Factors();

  TChartRect m_frame, m_area, m_plot;
  double m_scale = 1.0;
  double m_xMin = 0, m_xMax = 1, m_yMin = 0, m_yMax = 1, m_y2Min = 0, m_y2Max = 1;
  double m_kx = 0, m_ky = 0, m_ky2 = 0;  // pixels per axis unit
};

// Rounds a pixel position to a LONG, kept well inside the LONG range.
LONG RoundPixel(double v);
// The pixel column of a position: consecutive points of a curve in one
// column are drawn as the first, lowest, highest and last of them.
inline double ChartPixelColumn(double px) {
  px = px < -1e7 ? -1e7 : (px > 1e7 ? 1e7 : px);
  const double t = static_cast<double>(static_cast<long long>(px));
  return t > px ? t - 1 : t;
}

// Tick values from min to max (either order) at `step` when it is above 0
// and gives at most 500 ticks, else at 1, 2 or 5 times a power of ten chosen
// so that ticks lie at least `minSpacingPx` apart over `pixelLength`. The
// step used goes to `stepUsed`. No ticks for a span of 0 or not finite.
std::vector<double> ChartTicks(double min, double max, double pixelLength,
                               double minSpacingPx, double step, double* stepUsed = nullptr);
// The texts of one axis's ticks, all in one notation chosen from the tick
// values and the step alone: fixed text with as many decimals as the step
// needs (at most 10), or, where a label would need more than 7 significant
// digits or fixed text would be long (more than 8 characters besides the
// sign, and longer than the exponent form), the exponent form for every
// label with one number of mantissa digits, the fewest that write every
// tick to the step's precision and tell neighbours apart. Zero reads "0".
// Exponents have no padding: "2.5e7", "1e-6".
std::vector<std::string> ChartTickLabels(const std::vector<double>& ticks, double step);
// The text of a single tick value as ChartTickLabels writes it on an axis
// that holds only this tick.
std::string ChartTickLabel(double value, double step);

// The ticks of an axis of the model in the picture `g` ("x" horizontal,
// "y" and "y2" vertical), with the step used.
std::vector<double> ChartAxisTicks(const CChartModel& model, const CChartGeometry& g,
                                   const CChartAxis& axis, double* step = nullptr);

// Distances of the labels in a picture: ticks run `tick` pixels outward
// from the axis line; labels sit `tick` + `gap` off the plot's edges (X at
// the bottom, Y at the left, the second Y at the right), titles at the chart
// area's edges, and nothing comes nearer than `pad` to the area's edges.
struct TChartSpacing {
  LONG tick = 5, gap = 2, pad = 3;
};
TChartSpacing ChartSpacing(const CChartModel& model, double scale);

// Width and height of a text in the picture's pixels, in the label font
// (title false) or the title font.
struct TChartTextSize {
  double width = 0, height = 0;
};
using ChartTextMeasure = std::function<TChartTextSize(const std::string& text, bool title)>;

// One tick label as it is drawn: the tick it names, its text and its box
// (the text's extent: left and top included, right and bottom not).
struct TChartLabel {
  double tick = 0;
  std::string text;
  TChartRect box;
};

// The tick labels of an axis of the model in the picture `g`, placed as
// they are drawn: X labels centred under their ticks in one row, Y labels
// right-aligned left of the plot and second-Y labels left-aligned right of
// it, both centred on their ticks. The X row sits low enough that the Y
// labels at the plot's bottom corners stay above it. A label that would
// come nearer than the spacing's `pad` to the one before it along the axis
// is left out, so labels never overlap, whatever the tick step.
std::vector<TChartLabel> ChartLabelLayout(const CChartModel& model, const CChartGeometry& g,
                                          const CChartAxis& axis, const ChartTextMeasure& measure);

// The margins that hold every label and title of the picture `g` without
// cutting one or letting them overlap: the automatic margins of the model
// are measured, and measured again in the plot they give (the ticks follow
// the plot's length), growing only, until the labels of that plot fit in
// them; fixed ones keep their values. Window-free: the caller measures the
// texts.
TChartMarginValues ChartFitMargins(const CChartModel& model, const CChartGeometry& g,
                                   const ChartTextMeasure& measure);

// Clips the segment (x0, y0)-(x1, y1) to the rectangle [left, right] ×
// [top, bottom]; false when nothing of it lies inside.
bool ClipChartSegment(double& x0, double& y0, double& x1, double& y1, double left,
                      double top, double right, double bottom);
