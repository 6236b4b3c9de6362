// The chart windows' wrapper of the chart control (platform/chart's
// CChartPanel): creates the control as a child window and gives its object
// model and commands with typed calls; the control's mouse, layout,
// after-drawing and axis events reach the virtual handlers below.
//
// CChart2DEx keeps, fetched right after creation in this order, the six
// sub-objects the chart windows use all the time: axis "x", axis "y", axis
// "y2", cursor "x", the chart area and the plot margins; they are released
// when the control's window is destroyed and again in the destructor.
#pragma once
#include <wx/gdicmn.h>

#include <string>

#include "platform/chart/ChartPanel.h"

class wxWindow;

class CChart2D {
 public:
  CChart2D() = default;
  virtual ~CChart2D();
  CChart2D(const CChart2D&) = delete;
  CChart2D& operator=(const CChart2D&) = delete;

  // Creates the control as a child of `parent` in `rect` with `id`; the
  // window name becomes its name. The persistence and storage arguments of
  // the control's container are accepted and not used (no settings stream).
  virtual BOOL Create(const char* windowName, long style, const wxRect& rect, wxWindow* parent,
                      wxWindowID id, void* persist = nullptr, BOOL storage = FALSE);
  // The control, null before Create and after its window was destroyed.
  CChartPanel* GetControl() const { return m_pControl; }
  BOOL IsCreated() const { return m_pControl != nullptr; }
  void DestroyWindow();

  // The control's interface.
  CChartPlot& GetPlot() { return m_pControl->Plot(); }                          // get 8
  CChartSeriesGroup* GetSeriesGroup(int i) { return m_pControl->SeriesGroup(i); }  // get 9
  CChartActions& GetActions() { return m_pControl->Actions(); }                 // get 12
  void SetDrawingSuspended(BOOL b) { m_pControl->SetDrawingSuspended(b); }      // put 6
  void SetBorder(BOOL b) { m_pControl->SetBorder(b); }                          // put 13
  BOOL LoadSettings(const std::string& path, std::string* error = nullptr) {  // call 14
    return m_pControl->LoadSettings(path, error);
  }
  // `scale`: the context's pixels per screen pixel (0: from its resolution).
  BOOL Print(wxDC& dc, LONG x, LONG y, LONG cx, LONG cy, double scale = 0) {  // call 17
    return m_pControl->Print(dc, x, y, cx, cy, scale);
  }
  BOOL CopyToClipboard() { return m_pControl->CopyToClipboard(); }              // call 19
  BOOL SavePicture(const std::string& path) { return m_pControl->SavePicture(path); }  // call 20

 protected:
  // Events -605, -606, -607, 5, 6 and 7 of the control.
  virtual void OnControlMouseDown(short button, short shift, LONG x, LONG y) {}
  virtual void OnControlMouseMove(short button, short shift, LONG x, LONG y) {}
  virtual void OnControlMouseUp(short button, short shift, LONG x, LONG y) {}
  virtual void OnControlLayout(LONG width, LONG height) {}
  virtual void OnControlAfterDraw(wxDC& dc, const TChartRect& rect) {}
  virtual void OnControlAxesChanged(const TChartAxesChange& change) {}
  // The control's window is going away.
  virtual void OnControlDestroyed() {}

 private:
  CChartPanel* m_pControl = nullptr;
};

class CChart2DEx : public CChart2D {
 public:
  ~CChart2DEx() override;

  // Fetches the six sub-objects (the chart windows call it right after
  // Create).
  void PostCreate();
  void ReleaseObjects();

  CChartAxis* GetAxisX() const { return m_pAxisX; }
  CChartAxis* GetAxisY() const { return m_pAxisY; }
  CChartAxis* GetAxisY2() const { return m_pAxisY2; }
  CChartCursor* GetCursorX() const { return m_pCursorX; }
  CChartArea* GetArea() const { return m_pArea; }
  CChartMargins* GetMargins() const { return m_pMargins; }
  // The plot rectangle in control pixels, read from the area and margins
  // each time: left = area left + left margin, right = area left + area
  // width − right margin, top = area top + top margin, bottom = area top +
  // area height − bottom margin. Empty before PostCreate.
  TChartRect GetPlotRect() const;

 protected:
  void OnControlDestroyed() override { ReleaseObjects(); }

 private:
  CChartAxis* m_pAxisX = nullptr;
  CChartAxis* m_pAxisY = nullptr;
  CChartAxis* m_pAxisY2 = nullptr;
  CChartCursor* m_pCursorX = nullptr;
  CChartArea* m_pArea = nullptr;
  CChartMargins* m_pMargins = nullptr;
};
