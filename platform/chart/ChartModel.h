// The chart control's state without a window: the plot with its axes "x",
// "y" and "y2", cursors, chart area and margins; two series groups (1 the
// curves, 2 fitted curves and tangents) with their data and series styles;
// drawing suspension; the look loaded from the settings file. Window-free.
//
// Callers use typed calls; the numbers in the comments are the property
// (get/put) and method (call) numbers of the control's numeric interface,
// for readers matching callers written against it.
//
// Redraws: every change tells the listener (the panel) that the picture
// needs redrawing, or, when only points were added behind the ones already
// drawn, that those can be added to the picture. While the control or the
// series group a change belongs to has drawing suspended, the request is
// held and made when drawing resumes (once, however many changes came).
// A redraw that happens anyway meanwhile (the window was exposed) draws the
// data as they are then.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/chart/ChartSettings.h"
#include "platform/chart/ChartTypes.h"

class CChartModel;

// Receives the model's redraw requests and axis changes.
class IChartModelListener {
 public:
  virtual ~IChartModelListener() = default;
  // The whole picture must be drawn again.
  virtual void OnChartRedraw() = 0;
  // Points of series group `group` were added behind the drawn ones and can
  // be added to the picture without redrawing it (no full redraw is due).
  virtual void OnChartAppend(int group) = 0;
  // An axis minimum or maximum changed (event 7).
  virtual void OnChartAxesChanged(const TChartAxesChange& change) = 0;
};

// One axis of the plot: "x" (horizontal), "y" (left), "y2" (right).
class CChartAxis {
 public:
  const std::string& GetName() const { return m_name; }
  double GetMin() const { return m_min; }  // get 5, value get 0
  double GetMax() const { return m_max; }  // get 6, value get 0
  // Put 1 of the value objects. Values that are not finite are refused,
  // and so is a range without width (minimum equal to maximum).
  void SetMin(double value);
  void SetMax(double value);
  void SetRange(double min, double max);  // both, one change report
  const std::string& GetTitle() const { return m_title; }  // get 1
  void SetTitle(const std::string& title);                  // get 1, put 1
  BOOL GetVisible() const { return m_visible; }
  void SetVisible(BOOL visible);  // put 14

  // Look of the axis (the ticks, grid and line sub-objects).
  BOOL GetTicksVisible() const { return m_ticksVisible; }
  void SetTicksVisible(BOOL visible);
  BOOL GetGridVisible() const { return m_gridVisible; }
  void SetGridVisible(BOOL visible);
  COLORREF GetGridColor() const { return m_gridColor; }
  void SetGridColor(COLORREF color);
  short GetGridStyle() const { return m_gridStyle; }  // CHART_GRID_*
  void SetGridStyle(short style);
  LONG GetGridWidth() const { return m_gridWidth; }
  void SetGridWidth(LONG width);
  // Distance between ticks in axis units; 0 chooses 1, 2 or 5 times a
  // power of ten from the axis length.
  double GetTickStep() const { return m_tickStep; }
  void SetTickStep(double step);
  LONG GetLineWidth() const { return m_lineWidth; }
  void SetLineWidth(LONG width);

 private:
  friend class CChartModel;
  friend class CChartPlot;
  CChartAxis(CChartModel* owner, const char* name, BOOL visible);
  void Changed();
  void RangeChanged();

  CChartModel* m_owner;
  std::string m_name;
  double m_min = 0.0;
  double m_max = 10.0;
  std::string m_title;
  BOOL m_visible;
  BOOL m_ticksVisible = TRUE;
  BOOL m_gridVisible = TRUE;
  COLORREF m_gridColor = RGB(210, 210, 210);
  short m_gridStyle = CHART_GRID_DOTTED;
  LONG m_gridWidth = 1;
  double m_tickStep = 0.0;
  LONG m_lineWidth = 1;
};

// A cursor line: "x" is vertical at an X value, "y" and "y2" horizontal at
// a value of their axis.
class CChartCursor {
 public:
  const std::string& GetName() const { return m_name; }
  BOOL GetVisible() const { return m_visible; }
  void SetVisible(BOOL visible);  // put 2
  LONG GetStyle() const { return m_style; }
  void SetStyle(LONG style);  // put 3: CHART_CURSOR_SOLID or _DASHED
  double GetPosition() const { return m_position; }  // get 7
  void SetPosition(double value);                     // get 7, put 1

 private:
  friend class CChartPlot;
  CChartCursor(CChartModel* owner, const char* name) : m_owner(owner), m_name(name) {}
  CChartModel* m_owner;
  std::string m_name;
  BOOL m_visible = FALSE;
  LONG m_style = CHART_CURSOR_SOLID;
  double m_position = 0.0;
};

// The chart area within the control (get 3): left 1, top 2, width 3,
// height 4, each a long value (get 0, put 1).
class CChartArea {
 public:
  LONG GetLeft() const { return m_left; }
  LONG GetTop() const { return m_top; }
  LONG GetWidth() const { return m_width; }
  LONG GetHeight() const { return m_height; }
  void SetLeft(LONG v);
  void SetTop(LONG v);
  void SetWidth(LONG v);
  void SetHeight(LONG v);

 private:
  friend class CChartPlot;
  friend class CChartModel;
  explicit CChartArea(CChartModel* owner) : m_owner(owner) {}
  void Set(LONG& field, LONG v);
  CChartModel* m_owner;
  LONG m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};

// The plot's margins inside the chart area (get 5): top 3, bottom 4,
// left 5, right 6, each a long value (get 0, put 1).
//
// A margin is automatic when the settings say so: the control window then
// measures its labels and titles at each layout and writes the result here
// (SetMeasured), so the plot rectangle read back is the one drawn. Setting
// a margin by number makes it fixed.
class CChartMargins {
 public:
  LONG GetTop() const { return m_top; }
  LONG GetBottom() const { return m_bottom; }
  LONG GetLeft() const { return m_left; }
  LONG GetRight() const { return m_right; }
  void SetTop(LONG v);
  void SetBottom(LONG v);
  void SetLeft(LONG v);
  void SetRight(LONG v);

  BOOL GetAutoTop() const { return m_autoTop; }
  BOOL GetAutoBottom() const { return m_autoBottom; }
  BOOL GetAutoLeft() const { return m_autoLeft; }
  BOOL GetAutoRight() const { return m_autoRight; }
  void SetAutoTop(BOOL on);
  void SetAutoBottom(BOOL on);
  void SetAutoLeft(BOOL on);
  void SetAutoRight(BOOL on);
  BOOL AnyAuto() const { return m_autoTop || m_autoBottom || m_autoLeft || m_autoRight; }
  // The measured margins: only the automatic ones change.
  void SetMeasured(LONG top, LONG bottom, LONG left, LONG right);

 private:
  friend class CChartPlot;
  friend class CChartModel;
  explicit CChartMargins(CChartModel* owner) : m_owner(owner) {}
  void Set(LONG& field, BOOL& automatic, LONG v);
  void SetAuto(BOOL& automatic, BOOL on);
  CChartModel* m_owner;
  LONG m_top = 16, m_bottom = 48, m_left = 90, m_right = 24;
  BOOL m_autoTop = FALSE, m_autoBottom = FALSE, m_autoLeft = FALSE, m_autoRight = FALSE;
};

// The plot (control get 8).
class CChartPlot {
 public:
  // get 9, id 3 with "x", "y" or "y2"; null for another name.
  CChartAxis* Axis(const std::string& name);
  const CChartAxis* Axis(const std::string& name) const;
  CChartAxis& AxisX() { return m_x; }
  CChartAxis& AxisY() { return m_y; }
  CChartAxis& AxisY2() { return m_y2; }
  const CChartAxis& AxisX() const { return m_x; }
  const CChartAxis& AxisY() const { return m_y; }
  const CChartAxis& AxisY2() const { return m_y2; }
  // get 8, id 3 with "x", "y" or "y2"; null for another name.
  CChartCursor* Cursor(const std::string& name);
  const CChartCursor* Cursor(const std::string& name) const;
  CChartArea& Area() { return m_area; }        // get 3
  const CChartArea& Area() const { return m_area; }
  CChartMargins& Margins() { return m_margins; }  // get 5
  const CChartMargins& Margins() const { return m_margins; }
  // The plot rectangle in control pixels: the area less the margins.
  TChartRect PlotRect() const;

 private:
  friend class CChartModel;
  explicit CChartPlot(CChartModel* owner);
  CChartAxis m_x, m_y, m_y2;
  CChartCursor m_cursorX, m_cursorY, m_cursorY2;
  CChartArea m_area;
  CChartMargins m_margins;
};

// Line of a series (series get 1).
class CChartLine {
 public:
  short GetStyle() const { return m_style; }
  void SetStyle(short style);  // put 1: CHART_LINE_*
  COLORREF GetColor() const { return m_color; }
  void SetColor(COLORREF color);  // put 2
  LONG GetWidth() const { return m_width; }
  void SetWidth(LONG width);  // put 3, at least 1

 private:
  friend class CChartSeries;
  friend class CChartData;
  CChartLine(CChartModel* owner, int group, COLORREF color)
      : m_owner(owner), m_group(group), m_color(color) {}
  CChartModel* m_owner;
  int m_group;
  short m_style = CHART_LINE_SOLID;
  COLORREF m_color;
  LONG m_width = 1;
};

// Point marker of a series (series get 3).
class CChartMarker {
 public:
  short GetStyle() const { return m_style; }
  void SetStyle(short style);  // put 1: CHART_MARK_* (1 none to 16)
  COLORREF GetColor() const { return m_color; }
  void SetColor(COLORREF color);  // put 2
  LONG GetSize() const { return m_size; }
  void SetSize(LONG size);  // put 3, in pixels, at least 1

 private:
  friend class CChartSeries;
  friend class CChartData;
  CChartMarker(CChartModel* owner, int group, COLORREF color)
      : m_owner(owner), m_group(group), m_color(color) {}
  CChartModel* m_owner;
  int m_group;
  short m_style = CHART_MARK_NONE;
  COLORREF m_color;
  LONG m_size = 5;
};

// One series' look (series group get 5, id 5 with the series number).
class CChartSeries {
 public:
  CChartLine& Line() { return m_line; }  // get 1
  const CChartLine& Line() const { return m_line; }
  CChartMarker& Marker() { return m_marker; }  // get 3
  const CChartMarker& Marker() const { return m_marker; }

 private:
  friend class CChartData;
  CChartSeries(CChartModel* owner, int group, COLORREF color)
      : m_line(owner, group, color), m_marker(owner, group, color) {}
  CChartLine m_line;
  CChartMarker m_marker;
};

// The data of a series group (group get 4). Series and points are numbered
// from 1. With the shared-X layout the X values, capacity, point count and
// first point belong to the group and are reached through any series number
// (callers pass 1); with the own-X layout each series has its own.
//
// Rules: the capacity is at least 1 and growing it keeps the values (new
// points are missing); the point count lies from 0 to the capacity (a larger
// or smaller request is limited); values can be written to any point from 1
// to the capacity, also beyond the point count; a value read outside the
// capacity is missing. Points from the first point to the point count are
// drawn.
class CChartData {
 public:
  ~CChartData();
  LONG GetLayout() const { return m_layout; }
  BOOL SetLayout(LONG layout);  // put 1: CHART_DATA_SHARED_X or _OWN_X
  // The series the nearest-point search looks at: from the first to the
  // last (put 3 and put 4; a last of 0, the default, means the last series).
  LONG GetHitFirst() const { return m_hitFirst; }
  void SetHitFirst(LONG series);  // put 3
  LONG GetHitLast() const { return m_hitLast; }
  void SetHitLast(LONG series);  // put 4
  LONG GetSeriesCount() const { return static_cast<LONG>(m_series.size()); }  // get 2
  void SetSeriesCount(LONG count);  // put 2; new series are shown, solid, no marker
  void SetDrawingSuspended(BOOL suspended);  // put 6
  BOOL IsDrawingSuspended() const { return m_suspended; }
  LONG GetCapacity(LONG series) const;  // get 16
  BOOL SetCapacity(LONG series, LONG capacity);  // put 16
  LONG GetFirstPoint(LONG series) const;
  BOOL SetFirstPoint(LONG series, LONG point);  // put 17 (the callers reset it to 1)
  LONG GetPointCount(LONG series) const;  // get 18
  BOOL SetPointCount(LONG series, LONG count);  // put 18
  double GetXValue(LONG series, LONG point) const;
  BOOL SetXValue(LONG series, LONG point, double x);  // put 19
  double GetYValue(LONG series, LONG point) const;
  BOOL SetYValue(LONG series, LONG point, double y);  // put 20
  // Call 15: the n points that follow the point count are added to the
  // picture and the point count grows by n (at most to the capacity), so
  // the refresh tick writes the new values behind the count, draws them
  // through this and needs no full redraw. Setting the point count to the
  // new number afterwards changes nothing more.
  BOOL DrawLastPoints(LONG series, LONG n);
  short GetDisplay(LONG series) const;  // CHART_SERIES_SHOWN or _HIDDEN
  BOOL SetDisplay(LONG series, short mode);  // put 21

  // For the geometry and renderer.
  CChartSeries* Series(LONG series);
  const CChartSeries* Series(LONG series) const;
  // The X and Y arrays of a series from its point 1, and its point count,
  // first point and the number of points already in the picture.
  struct TView {
    const double* x = nullptr;
    const double* y = nullptr;
    LONG capacity = 0;
    LONG count = 0;
    LONG first = 1;
    LONG drawn = 0;
    BOOL shown = FALSE;
  };
  TView View(LONG series) const;
  // Whether the X values of a series' points, from its first point to its
  // point count, are all present and never fall (a time column). Known
  // from one call to the next as far as it was checked, so a refresh that
  // adds points looks only at those.
  bool IsXRising(LONG series) const;

 private:
  friend class CChartModel;
  friend class CChartSeriesGroup;
  struct TStore {
    std::vector<double> x;
    LONG count = 0;
    LONG first = 1;
    LONG drawn = 0;  // points already in the screen picture
    // IsXRising: points risingFirst .. risingEnd are known to rise
    // (risingFirst 0: nothing known).
    mutable LONG risingFirst = 0;
    mutable LONG risingEnd = 0;
  };
  struct TSeriesState;
  CChartData(CChartModel* owner, int group);
  TSeriesState* State(LONG series);
  const TSeriesState* State(LONG series) const;
  // The store of a series: the group's with the shared layout.
  TStore* Store(LONG series);
  const TStore* Store(LONG series) const;
  void ResizeStore(TStore& store, LONG capacity, LONG series);
  bool PointInPicture(const TStore& store, LONG point) const;
  void MarkDrawn();
  bool HasUndrawnPoints() const;

  CChartModel* m_owner;
  int m_group;
  LONG m_layout = CHART_DATA_SHARED_X;
  LONG m_hitFirst = 1;
  LONG m_hitLast = 0;
  BOOL m_suspended = FALSE;
  TStore m_shared;
  std::vector<std::unique_ptr<TSeriesState>> m_series;
};

// One series group (control get 9, id 3 with the group number).
class CChartSeriesGroup {
 public:
  int GetIndex() const { return m_index; }
  CChartData& Data() { return m_data; }  // get 4
  const CChartData& Data() const { return m_data; }
  // get 5, id 5 with the series number; null outside 1 .. series count.
  CChartSeries* Series(LONG series) { return m_data.Series(series); }
  const CChartSeries* Series(LONG series) const { return m_data.Series(series); }
  // Call 9: the data under a control pixel (X axis and Y axis); returns
  // kChartInPlot when the pixel lies in the plot (edges included), else
  // kChartOutsidePlot; x and y are set in both cases.
  LONG PixelToData(LONG px, LONG py, double& x, double& y) const;
  // Call 10: the control pixel of a data point, rounded to the nearest
  // pixel. FALSE (and the pixel unchanged) when a value is missing.
  BOOL DataToPixel(double x, double y, LONG& px, LONG& py) const;
  // Call 11: the point nearest to a control pixel over the shown series of
  // the hit range, from each series' first point to its point count,
  // skipping points with a missing value. `series` is its series number and
  // `point` its point number (both from 1), `distance` the distance in
  // pixels by `mode` (CHART_NEAREST_X or CHART_NEAREST_XY). Without any
  // point: FALSE, series and point 0.
  BOOL NearestPoint(LONG px, LONG py, short mode, LONG& series, LONG& point,
                    LONG& distance) const;

 private:
  friend class CChartModel;
  CChartSeriesGroup(CChartModel* owner, int index)
      : m_owner(owner), m_index(index), m_data(owner, index) {}
  CChartModel* m_owner;
  int m_index;
  CChartData m_data;
};

// A mouse-action binding of object 12: the control has no mouse tools of its
// own and reports every mouse message as an event, so the bindings are only
// kept (and read back) for the owner.
struct TChartAction {
  short message = 0;
  short button = 0;
  short shift = 0;
  LONG action = 0;
  bool operator==(const TChartAction&) const = default;
};

class CChartActions {
 public:
  void Clear() { m_items.clear(); }  // call 7
  void Add(short message, short button, short shift, LONG action) {  // call 3
    m_items.push_back({message, button, shift, action});
  }
  const std::vector<TChartAction>& Items() const { return m_items; }

 private:
  std::vector<TChartAction> m_items;
};

class CChartModel {
 public:
  static constexpr int kGroupCount = 2;

  CChartModel();
  CChartModel(const CChartModel&) = delete;
  CChartModel& operator=(const CChartModel&) = delete;

  CChartPlot& Plot() { return m_plot; }  // get 8
  const CChartPlot& Plot() const { return m_plot; }
  // get 9, id 3: 1 the curves, 2 fitted curves and tangents; null otherwise.
  CChartSeriesGroup* SeriesGroup(int index);
  const CChartSeriesGroup* SeriesGroup(int index) const;
  CChartActions& Actions() { return m_actions; }  // get 12
  // put 6: while TRUE no redraw happens; requests are held until FALSE.
  void SetDrawingSuspended(BOOL suspended);
  BOOL IsDrawingSuspended() const { return m_suspended; }
  // put 13: a frame in the border colour around the whole control.
  void SetBorder(BOOL border);
  BOOL GetBorder() const { return m_border; }

  // Call 14 (the part without a window): reads the settings file and
  // applies it; FALSE with the reason in `error` when it cannot be read,
  // and then nothing changes.
  BOOL LoadSettings(const std::string& path, std::string* error = nullptr);
  // Fonts and colours, the axes' grid, the margins and the area inset.
  void ApplySettings(const TChartSettings& settings);
  const TChartSettings& Settings() const { return m_settings; }

  // The control was sized to width × height: the chart area fills it less
  // the settings' inset on every side.
  void Layout(LONG width, LONG height);
  LONG GetWidth() const { return m_width; }
  LONG GetHeight() const { return m_height; }

  void SetListener(IChartModelListener* listener) { m_listener = listener; }

  // Redraw bookkeeping of the screen picture.
  BOOL NeedsFullRedraw() const { return m_fullDirty; }
  // Requests a full redraw (held while suspended).
  void Invalidate() { Changed(0, true); }
  // After the screen picture was drawn in full / after the added points of
  // a group were drawn into it.
  void MarkDrawn();
  void MarkAppendDrawn(int group);

 private:
  friend class CChartAxis;
  friend class CChartCursor;
  friend class CChartArea;
  friend class CChartMargins;
  friend class CChartLine;
  friend class CChartMarker;
  friend class CChartData;
  // A change of the control (group 0) or of a series group: a full redraw
  // or added points.
  void Changed(int group, bool full);
  void AxesChanged(const CChartAxis& axis);
  bool IsHeld(int group) const;
  void Flush();

  CChartPlot m_plot;
  std::unique_ptr<CChartSeriesGroup> m_groups[kGroupCount];
  CChartActions m_actions;
  TChartSettings m_settings;
  BOOL m_suspended = FALSE;
  BOOL m_border = TRUE;
  LONG m_width = 0;
  LONG m_height = 0;
  IChartModelListener* m_listener = nullptr;
  bool m_fullDirty = true;
  // Requests held back by suspension: [0] the control, [g] series group g.
  bool m_heldFull[kGroupCount + 1] = {};
  bool m_heldAppend[kGroupCount + 1] = {};
};
