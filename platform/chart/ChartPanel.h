// The chart control as a wxWidgets window: a panel that owns a chart model,
// draws it only in its paint handler from a back buffer, reports mouse,
// layout, after-drawing and axis events, and gives the picture to the
// clipboard, to a BMP file and to a printer's device context.
//
// Margins: automatic margins of the model are measured with the window's
// fonts whenever the model asks for a redraw (a layout, a change of an axis,
// a title, the settings), before the caller reads the plot rectangle back;
// printing measures again with the printer's context.
//
// Redraws: a change of the model redraws the whole back buffer at the next
// paint. Points added behind the drawn ones (a larger point count, or
// CChartData::DrawLastPoints) are drawn into the buffer at once, over the
// rectangle they cover only, and only that rectangle is refreshed on the
// screen. Drawing suspended (the control's or a series group's) holds both
// back until it ends.
//
// The after-drawing event runs on every paint, after the buffer was copied
// to the screen, with the paint's device context: owners draw overlays there
// (a rubber band, cursor lines) and ask for them to change with RedrawNow(),
// which repaints from the buffer without drawing the chart again.
#pragma once
#include <wx/bitmap.h>
#include <wx/panel.h>

#include <functional>
#include <string>

#include "platform/chart/ChartModel.h"
#include "platform/chart/ChartRenderer.h"

class wxDC;

class CChartPanel : public wxPanel, private IChartModelListener {
 public:
  struct TEvents {
    // Events -605, -606, -607: button (CHART_BUTTON_*; for a move the
    // buttons held down), shift keys (CHART_SHIFT, _CONTROL, _ALT), x, y
    // in control pixels.
    std::function<void(short button, short shift, LONG x, LONG y)> mouseDown;
    std::function<void(short button, short shift, LONG x, LONG y)> mouseMove;
    std::function<void(short button, short shift, LONG x, LONG y)> mouseUp;
    // Event 5: the control was laid out to width × height (its chart area
    // now fills it less the inset); owners may adjust the area here.
    std::function<void(LONG width, LONG height)> layout;
    // Event 6: after the picture reached the screen; `rect` is the client
    // rectangle (right and bottom exclusive).
    std::function<void(wxDC& dc, const TChartRect& rect)> afterDraw;
    // Event 7: an axis minimum or maximum changed.
    std::function<void(const TChartAxesChange& change)> axesChanged;
  };

  CChartPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);
  ~CChartPanel() override;

  CChartModel& Model() { return m_model; }
  const CChartModel& Model() const { return m_model; }
  TEvents& Events() { return m_events; }

  // The control's object model, as the callers reach it.
  CChartPlot& Plot() { return m_model.Plot(); }                 // get 8
  CChartSeriesGroup* SeriesGroup(int index) { return m_model.SeriesGroup(index); }  // get 9
  CChartActions& Actions() { return m_model.Actions(); }        // get 12
  void SetDrawingSuspended(BOOL suspended) { m_model.SetDrawingSuspended(suspended); }  // put 6
  BOOL IsDrawingSuspended() const { return m_model.IsDrawingSuspended(); }
  void SetBorder(BOOL border) { m_model.SetBorder(border); }    // put 13
  // Call 14: loads the settings file; FALSE (and nothing changed) when it
  // cannot be read, with the reason in `error`.
  BOOL LoadSettings(const std::string& path, std::string* error = nullptr);
  // Call 17: prints the picture into the rectangle (x, y, cx, cy) of `dc`,
  // in its device units, fitted to the rectangle with the screen's
  // proportions of lines and margins. `scale` is device pixels per screen
  // pixel; 0 takes it from the context's resolution against the screen's.
  BOOL Print(wxDC& dc, LONG x, LONG y, LONG cx, LONG cy, double scale = 0);
  // Call 19: the picture as a bitmap on the clipboard.
  BOOL CopyToClipboard();
  // Call 20: the picture saved as a BMP file (UTF-8 path). FALSE when the
  // file cannot be written.
  BOOL SavePicture(const std::string& path);
  // The picture at the window's size (640 × 480 before it has one).
  wxBitmap RenderBitmap() const;
  // Repaints now from the back buffer (overlays change; the chart itself is
  // drawn again only when it changed).
  void RedrawNow();

  // For tests and measurements.
  const wxBitmap& BackBuffer() const { return m_buffer; }
  unsigned long GetFullDrawCount() const { return m_fullDraws; }
  unsigned long GetAppendDrawCount() const { return m_appendDraws; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  bool BufferFits() const;
  void DrawFull();
  // Measures the labels and titles and writes the automatic margins.
  void FitMargins();

  // IChartModelListener
  void OnChartRedraw() override;
  void OnChartAppend(int group) override;
  void OnChartAxesChanged(const TChartAxesChange& change) override;

  CChartModel m_model;
  TEvents m_events;
  wxBitmap m_buffer;
  CChartTextSizes m_textSizes;  // as the memory contexts of the buffer measure
  short m_buttonsDown = 0;  // buttons whose down was reported, not yet up
  bool m_fitting = false;
  unsigned long m_fullDraws = 0;
  unsigned long m_appendDraws = 0;
};
