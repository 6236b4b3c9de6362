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
#include <string>
#include <vector>

#include "platform/chart/ChartTypes.h"

class CChartModel;

class CChartGeometry {
 public:
  // The control's own picture: the plot from its area and margins.
  static CChartGeometry ForControl(const CChartModel& model);
  // The picture laid into `target` (a bitmap, a printed page), `scale`
  // device pixels to one control pixel: the area keeps its distances from
  // the control's edges and the margins their widths, both scaled.
  static CChartGeometry ForTarget(const CChartModel& model, const TChartRect& target,
                                  double scale);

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
// The text of a tick value: as many decimals as the step needs (at most
// 10), exponent form for values of 1e7 and above or steps below 1e-6.
std::string ChartTickLabel(double value, double step);

// Clips the segment (x0, y0)-(x1, y1) to the rectangle [left, right] ×
// [top, bottom]; false when nothing of it lies inside.
bool ClipChartSegment(double& x0, double& y0, double& x1, double& y1, double left,
                      double top, double right, double bottom);
