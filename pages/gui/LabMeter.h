// CLabMeter: the meter among the display windows of a page ("实时显示").
// It shows the current live value of one data column in large type
// (style 0) or as a needle on a dial (style 1) and refreshes itself every
// 100 ms on its own timer, whether or not acquisition records. All painting
// goes through a back buffer; the dial's face is drawn once into a cached
// picture and only copied on each repaint.
#pragma once
#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/timer.h>

#include <string>
#include <vector>

#include "pages/MeterRules.h"
#include "pages/gui/LabWnd.h"

class CDataItem;
class wxDC;

class CLabMeter : public CLabWnd {
  VANTREL_DECLARE_SERIAL(CLabMeter)

 public:
  enum { STYLE_TEXT = 0, STYLE_DIAL = 1 };
  enum { TIMER_REFRESH = 1, REFRESH_MS = 100 };

  explicit CLabMeter(int nAttr = 0);
  // A meter that still shows a column stops observing it and marks the
  // document modified.
  ~CLabMeter() override;

  // CLabWnd. Create takes the live group's default Y column when the meter
  // has none yet and starts the refresh timer.
  BOOL Create(const wxRect& rect, wxWindow* pParentWnd, UINT nID) override;
  // The column, when one is shown: no longer observed, forgotten, and the
  // document marked modified.
  void ReleaseColumns() override;
  void Remove() override;
  // The properties dialog; OK marks the document modified.
  void ShowProperties() override;
  int GetKind() override { return 0; }
  void OnReplayGroup(CDataGroup* pGroup) override;
  void OnReplayStep(CDataGroup* pGroup, long lOldLastPoint, long lNewLastPoint) override;
  void OnStartSampling() override { UpdateValue(TRUE); }
  void OnAppendData(long lNewCount, BOOL bSlowMode) override { UpdateValue(TRUE); }
  void OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) override;
  void Serialize(CArchive& ar) override;

  CDataItem* GetDataItem() const { return m_pItem; }
  // Nothing (TRUE) when the column is already shown; otherwise marks the
  // document modified, observes the new column (null allowed) instead of
  // the old one and refreshes caption and value.
  BOOL SetDataItem(CDataItem* item);
  // Caption ("symbol(CHn)"), unit and text colour from the column, or two
  // blanks, nothing and black without one.
  void UpdateCaption(BOOL bRedraw);
  // The column's current live value and its text (one blank without a
  // column).
  void UpdateValue(BOOL bRedraw);

  // The look; the dialog sets them.
  int GetStyle() const { return m_nStyle; }
  void SetStyle(int style) { m_nStyle = style; }
  const std::string& GetFontFace() const { return m_strFace; }
  void SetFontFace(const std::string& face) { m_strFace = face; }
  BOOL IsItalic() const { return m_bItalic; }
  void SetItalic(BOOL b) { m_bItalic = b; }
  BOOL IsBold() const { return m_bBold; }
  void SetBold(BOOL b) { m_bBold = b; }
  COLORREF GetBackColor() const { return m_crBack; }
  void SetBackColor(COLORREF c) { m_crBack = c; }
  COLORREF GetNeedleColor() const { return m_crNeedle; }
  // Drops the dial's cached face; it is drawn again on the next paint.
  void DropFaceCache() { m_faceCache = wxBitmap(); }
  BOOL HasFaceCache() const { return m_faceCache.IsOk(); }

  const std::string& GetCaption() const { return m_strCaption; }
  const std::string& GetUnitText() const { return m_strUnit; }
  COLORREF GetTextColor() const { return m_crText; }
  const std::string& GetValueText() const { return m_strValue; }
  double GetValue() const { return m_dValue; }
  BOOL IsReplaying() const { return m_bReplaying; }
  BOOL IsTimerRunning() const { return m_timer.IsRunning(); }

  // Draws the meter as the paint handler does, into `dc` over the client
  // area (tests and pictures draw into a bitmap).
  void Draw(wxDC& dc);
  // What the last painting drew: the font height of the digital face, and
  // whether a needle was drawn with its angle in degrees.
  int GetLastFontHeight() const { return m_nLastFontHeight; }
  BOOL HasNeedle(double* degrees = nullptr) const {
    if (degrees != nullptr) *degrees = m_dLastNeedle;
    return m_bLastNeedle;
  }

 private:
  void DrawDigital(wxDC& dc, const wxRect& client);
  void DrawDial(wxDC& dc, const wxRect& client);
  void DrawDialFace(wxDC& dc, const wxRect& client, const TDialGeometry& dial);
  void Observe(CDataItem* item);
  void Forget();
  void RedrawIfVisible(BOOL bRedraw);
  void PaintContent(wxPaintDC& dc) override;
  void OnTimer(wxTimerEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  // The font of MakeFont for these values, made once: the value is painted
  // on every step of a replay and every refresh, and making a font with a
  // pixel height asks the toolkit for its default style each time.
  const wxFont& Font(int height, int weight, const std::string& face, bool italic);

  std::string m_strFace = "宋体";
  BOOL m_bItalic = FALSE;
  BOOL m_bBold = TRUE;
  COLORREF m_crBack = 0xFFFFFF;
  CDataItem* m_pItem = nullptr;
  std::string m_strCaption = " ";
  std::string m_strUnit;
  COLORREF m_crText = 0;
  std::string m_strValue = " ";
  double m_dValue = 0.0;
  int m_nStyle = STYLE_TEXT;
  COLORREF m_crNeedle = 0x0000FF;
  wxBitmap m_faceCache;
  struct TFontEntry {
    int height;
    int weight;
    std::string face;
    bool italic;
    wxFont font;
  };
  std::vector<TFontEntry> m_fonts;  // the last few made, newest last
  int m_nDpiY = 0;                  // the screen's, once asked (0: not yet)
  wxTimer m_timer;
  int m_nLastFontHeight = 0;
  BOOL m_bLastNeedle = FALSE;
  double m_dLastNeedle = 0;
};
