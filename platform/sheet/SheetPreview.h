// The spreadsheet's print preview window: the printed pages of a sheet drawn
// into bitmaps, one whole page, several pages across and down, or one page
// at a percentage of its size with scroll bars.
#pragma once
#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include "platform/afx/WinTypes.h"

class CSheetGrid;

// Page view types.
enum : int {
  SPV_VIEW_PERCENT = 2,   // one page at the view percentage
  SPV_VIEW_PAGE = 4,      // one whole page fitted to the window
  SPV_VIEW_MULTIPLE = 5,  // pages across × down fitted to the window
};

class CSheetPreview : public wxScrolledCanvas {
 public:
  CSheetPreview(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

  // The sheet to show (SpvSethWndSpread); null shows nothing. The sheet must
  // outlive the preview or be taken away first.
  void SetSheet(CSheetGrid* sheet);
  CSheetGrid* GetSheet() const { return m_sheet; }
  LONG GetPageCount() const;
  // The first page shown (SpvSetPageCurrent), kept within the pages.
  void SetPageCurrent(LONG page);
  LONG GetPageCurrent() const { return m_current; }
  // The last page shown (the current page or further with several pages).
  LONG GetLastPageShown() const;
  void SetPageViewType(int type);  // SpvSetPageViewType: SPV_VIEW_*
  int GetPageViewType() const { return m_viewType; }
  void SetPageViewPercentage(int percent);  // SpvSetPageViewPercentage
  int GetPageViewPercentage() const { return m_percent; }
  void SetPageMultiCntH(int across);  // SpvSetPageMultiCntH
  void SetPageMultiCntV(int down);    // SpvSetPageMultiCntV
  int GetPageMultiCntH() const { return m_across; }
  int GetPageMultiCntV() const { return m_down; }

  // Where page `page` is drawn, in window pixels (empty when not shown).
  wxRect GetPageRect(LONG page) const;
  // Page `page` as it is shown, at `width` × `height` pixels.
  wxBitmap RenderPage(LONG page, int width, int height) const;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void Layout2();
  double Scale() const;  // window pixels per sheet pixel of paper
  int PagesShown() const;

  CSheetGrid* m_sheet = nullptr;
  LONG m_current = 1;
  int m_viewType = SPV_VIEW_PAGE;
  int m_percent = 100;
  int m_across = 1, m_down = 1;
};
