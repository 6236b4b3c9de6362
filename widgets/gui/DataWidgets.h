// Four small controls of the data dialogs: the font list drawn in each face,
// a label painting its own font and colours, a list whose items carry an
// icon, and the grid of symbols from which the formula editor takes a
// character. Their window-free rules are in widgets/SymbolTable.h.
#pragma once
#include <wx/combo.h>
#include <wx/odcombo.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <map>
#include <string>

#include "platform/afx/WinTypes.h"
#include "widgets/SymbolTable.h"

// The installed fonts, each item drawn in its own face with a sample.
class CFontCombo : public wxOwnerDrawnComboBox {
 public:
  CFontCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);
  // Lists the installed faces (item data: the font type, 4 = scalable) and
  // selects the first.
  void FillFonts();
  void SetStyle(int style) { m_nStyle = style; }
  int GetStyle() const { return m_nStyle; }
  static constexpr const char* kSample = "abcdeABCDE";
  static constexpr int kFontHeight = 16;

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;
  wxCoord OnMeasureItemWidth(size_t item) const override;

 private:
  wxFont FaceFont(const wxString& face) const;
  int m_nStyle = 2;
  mutable int m_nWidestName = 0;
  mutable int m_nWidestSample = 0;
};

// A static text painting itself in its own face, size, styles, alignment
// and colours; a click reaches the parent as a button command with its id.
class CStyledLabel : public wxWindow {
 public:
  CStyledLabel(wxWindow* parent, wxWindowID id, const wxString& text,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  // flags: 0x01 bold, 0x02 italic, 0x04 underline, 0x08 strike-out,
  // 0x10 antialiased (styles add up); 0x20 centre, 0x80 right, else left.
  void SetTextFont(const std::string& face, int height, COLORREF color, unsigned flags);
  void SetBackColor(COLORREF color);
  const TStyledLabelStyle& GetTextStyle() const { return m_style; }
  // The font the label paints with (the window font when the face cannot
  // be made).
  wxFont GetPaintFont() const;
  void Draw(wxDC& dc);
  bool AcceptsFocus() const override { return false; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnClick(wxMouseEvent& event);
  std::string m_strFace = "MS Sans Serif";
  int m_nHeight = 8;
  COLORREF m_crText = 0;
  COLORREF m_crBack = 0;
  bool m_bBackSet = false;
  TStyledLabelStyle m_style;
  mutable bool m_bFontFailureLogged = false;
};

// A read-only list whose items carry a 16 x 16 icon before the text; the
// text starts `kIconTextLeft` pixels into the item, just after the icon.
class CIconCombo : public wxOwnerDrawnComboBox {
 public:
  static constexpr int kIconTextLeft = 21;
  CIconCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);
  // Loads icon `iconId` (resource/bitmaps/icon<id>.png) at 16 x 16 for the
  // item; an icon that is missing leaves the item without one.
  void SetItemIcon(int index, int iconId);
  // The item's own bitmap (tests, and icons drawn by the program).
  void SetItemBitmap(int index, const wxBitmap& bitmap);
  bool HasItemIcon(int index) const { return m_icons.count(index) != 0; }

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override { return 18; }

 private:
  std::map<int, wxBitmap> m_icons;
};

// Messages of the symbol grid to its owner (lParam: row low 16 bits,
// column high 16 bits).
constexpr UINT WM_SYMBOL_HOVER = 2027;
constexpr UINT WM_SYMBOL_CHOSEN = 2025;
constexpr UINT WM_SYMBOL_RELEASED_OUTSIDE = 2029;

class CSymbolGrid : public wxWindow {
 public:
  static constexpr int kCell = 36;
  CSymbolGrid(int chosenRow, int chosenColumn, wxWindow* owner);
  // The table for the interface language (tests choose it).
  CSymbolGrid(int chosenRow, int chosenColumn, wxWindow* owner, bool chinese);
  bool Create(int x, int y, wxWindow* owner, wxWindowID id);
  BOOL GetCharAt(int row, int column, std::string& text) const {
    return m_table.GetCharAt(row, column, text) ? TRUE : FALSE;
  }
  BOOL GetCodeAt(int row, int column, std::uint16_t& code) const {
    return m_table.GetCodeAt(row, column, code) ? TRUE : FALSE;
  }
  virtual void SetCharFont(const wxFont& font);
  void FillRangeCombo(wxItemContainer& combo) const;
  void SelectRange(const std::string& name);
  const CSymbolTable& GetTable() const { return m_table; }
  int GetTopRow() const { return m_nTop; }
  wxPoint GetHover() const { return m_hover; }     // x column, y row
  wxPoint GetChosen() const { return m_chosen; }
  // The cell under a client point; FALSE outside the cells.
  bool HitTest(const wxPoint& pt, int& row, int& column) const;
  void ScrollToRow(int row);
  void Draw(wxDC& dc);
  // Mouse handling (tests feed it).
  void MouseMoved(const wxPoint& pt);
  void MouseDown(const wxPoint& pt);
  void MouseUp(const wxPoint& pt);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnScroll(wxScrollWinEvent& event);
  void OnWheel(wxMouseEvent& event);
  void Send(UINT message, int row, int column);
  CSymbolTable m_table;
  wxWindow* m_owner;
  wxFont m_font;
  wxPoint m_hover{-1, -1};
  wxPoint m_selected{-1, -1};
  wxPoint m_chosen;
  int m_nTop = 0;
};
