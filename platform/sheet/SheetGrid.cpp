/*
 * Shows a sheet model in a wxGrid and keeps the two in step. Changes in the model arrive at
 * OnSheetChanged and are applied to the grid by the Sync methods; what the user does arrives as
 * grid events, is written to the model and reported to the owner through Notify. While the counter
 * m_syncing is above zero, changes made by one side for the other are not sent back. Texts, looks
 * and labels are read from the model when the grid asks for them. The model counts cells from 1
 * and the grid from 0, so indexes shift by one at each crossing.
 */
#include "platform/sheet/SheetGrid.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/sheet/SheetPainter.h"
#include "platform/sheet/SheetPrintout.h"

namespace {

// Halves go away from zero: a row height of 20.5 becomes 21 pixels.
int Round(double v) { return static_cast<int>(std::lround(v)); }

// wxWidgets key codes as the Windows key codes the owner expects.
LONG WindowsKeyCode(int key) {
  // The named keys must be matched before the ASCII range below: WXK_DELETE is 127 in wxWidgets,
  // so it would otherwise pass through unchanged as a character code.
  switch (key) {
    case WXK_BACK: return SS_VK_BACK;
    case WXK_TAB: return SS_VK_TAB;
    case WXK_RETURN: case WXK_NUMPAD_ENTER: return SS_VK_RETURN;
    case WXK_ESCAPE: return SS_VK_ESCAPE;
    case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: return SS_VK_PRIOR;
    case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: return SS_VK_NEXT;
    case WXK_END: case WXK_NUMPAD_END: return SS_VK_END;
    case WXK_HOME: case WXK_NUMPAD_HOME: return SS_VK_HOME;
    case WXK_LEFT: case WXK_NUMPAD_LEFT: return SS_VK_LEFT;
    case WXK_UP: case WXK_NUMPAD_UP: return SS_VK_UP;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return SS_VK_RIGHT;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return SS_VK_DOWN;
    case WXK_INSERT: case WXK_NUMPAD_INSERT: return SS_VK_INSERT;
    case WXK_DELETE: case WXK_NUMPAD_DELETE: return SS_VK_DELETE;
    case WXK_F2: return SS_VK_F2;
    default: break;
  }
  // Windows has one code per letter key, that of the capital: 'a' (97) becomes 65.
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  if (key > 0 && key < 128) return key;
  // Windows numbers the function keys from 112 without gaps, so F5 gives 112 + 4 = 116.
  if (key >= WXK_F1 && key <= WXK_F24) return 112 + (key - WXK_F1);
  // Keys without a counterpart become 0; OnKeyDown still reports them to the owner with that code.
  return 0;
}

}  // namespace

// The grid's view of the model: texts, labels and edits by cell, 0-based.
class CSheetGrid::CTable : public wxGridTableBase {
 public:
  explicit CTable(CSheetGrid* grid) : m_grid(grid) {}
  // Read live from the model, so it can differ from what the grid believes until SyncShape has
  // sent the table messages.
  int GetNumberRows() override { return m_grid->m_model.GetMaxRows(); }
  int GetNumberCols() override { return m_grid->m_model.GetMaxCols(); }
  bool IsEmptyCell(int row, int col) override { return m_grid->m_model.CellText(col + 1, row + 1).empty(); }
  wxString GetValue(int row, int col) override {
    return wxString::FromUTF8(m_grid->m_model.CellText(col + 1, row + 1));
  }
  void SetValue(int row, int col, const wxString& value) override {
    // The typed text is not stored here: CommitTyped fits it to the cell type and lets the owner
    // refuse it.
    m_grid->CommitTyped(col + 1, row + 1, value.utf8_string());
  }
  wxString GetRowLabelValue(int row) override {
    return wxString::FromUTF8(m_grid->m_model.GetText(SS_HEADER, row + 1));
  }
  wxString GetColLabelValue(int col) override {
    return wxString::FromUTF8(m_grid->m_model.GetText(col + 1, SS_HEADER));
  }
  wxString GetCornerLabelValue() const override {
    return wxString::FromUTF8(m_grid->m_model.GetText(SS_HEADER, SS_HEADER));
  }

 private:
  // Not owned; the grid owns this table.
  CSheetGrid* m_grid;
};

// One-line cells: the text placed with one measurement and drawn once
// (the toolkit's renderer splits lines and measures each of them again).
// Each renderer belongs to one look, so to one font: the advances of the
// printable ASCII characters are measured once and a number's width is
// their sum, which saves the text layout that measuring costs (more than
// drawing the text). Other texts are measured as they are.
class CSheetLineRenderer : public wxGridCellStringRenderer {
 public:
  explicit CSheetLineRenderer(const CSheetModel* model) : m_model(model) {}
  ~CSheetLineRenderer() override {
    // The reference taken in LoadGlyphs. Both pointers stay null in a renderer that never drew by
    // glyphs.
    if (m_pangoFont != nullptr) g_object_unref(m_pangoFont);
    if (m_glyphString != nullptr) pango_glyph_string_free(m_glyphString);
  }
  // A copy would hold the same font and glyph string and release them a second time.
  CSheetLineRenderer(const CSheetLineRenderer&) = delete;
  CSheetLineRenderer& operator=(const CSheetLineRenderer&) = delete;
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool isSelected) override {
    // Calls the base of the string renderer, passing over the string renderer's own Draw, which
    // would draw the text as well.
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);  // the background
    const std::string& utf8 = m_model->CellText(col + 1, row + 1);
    if (utf8.empty()) return;
    // Only the first line is shown: "ab\ncd" is drawn as "ab".
    const size_t line = utf8.find('\n');
    const size_t length = line == std::string::npos ? utf8.size() : line;
    const wxString text = wxString::FromUTF8(utf8.data(), length);
    // Has to come before measuring, since the extents are taken in the font set in the context.
    SetColoursAndFont(grid, attr, dc, isSelected);
    wxCoord w = 0, h = 0;
    // Leaves w and h untouched when it returns false; the toolkit then measures the whole text.
    const bool printable = Measure(dc, utf8, length, w, h);
    if (!printable) dc.GetTextExtent(text, &w, &h);
    int hAlign = wxALIGN_LEFT, vAlign = wxALIGN_CENTRE;
    attr.GetAlignment(&hAlign, &vAlign);
    // Centring 40 pixels of text in a cell 100 wide starts it 30 pixels in; other alignments start
    // 2 pixels in.
    const int x = hAlign == wxALIGN_CENTRE ? rect.x + (rect.width - w) / 2 : rect.x + 2;
    const int y = rect.y + (rect.height - h) / 2;
    // A pixel or two of kerning the sum does not see stays inside too.
    if (w + 6 > rect.width || h > rect.height) {
      // A centred text that is too wide would start outside: 120 pixels in a cell of 100 gives
      // -10. The maximum moves the start to the left margin, so the beginning stays visible and
      // the end is cut.
      wxDCClipper clip(dc, rect);
      DrawLine(dc, text, printable ? utf8.data() : nullptr, length, std::max(x, rect.x + 2), y);
    } else {
      DrawLine(dc, text, printable ? utf8.data() : nullptr, length, x, y);
    }
  }
  // The clone starts with empty caches and measures its own font.
  wxGridCellRenderer* Clone() const override { return new CSheetLineRenderer(m_model); }

 private:
  // As the toolkit's renderer sets them, but the font and text colour only
  // when they differ from the context's: setting a font makes the drawing
  // context build its text font again.
  static void SetColoursAndFont(const wxGrid& grid, const wxGridCellAttr& attr, wxDC& dc, bool isSelected) {
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxColour fore = attr.GetTextColour();
    // A disabled grid greys its text even in selected cells, so this test comes first.
    if (!grid.IsThisEnabled())
      fore = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    else if (isSelected)
      fore = grid.GetSelectionForeground();
    if (!(dc.GetFont() == attr.GetFont())) dc.SetFont(attr.GetFont());
    if (dc.GetTextForeground() != fore) dc.SetTextForeground(fore);
  }

  // The text straight through the context's graphics: the context's own
  // text drawing lays the text out a second time only to widen its bounding
  // box, which nothing here reads (the text's extent is known already).
  // Texts of printable ASCII characters (`ascii`, else null) are not laid
  // out at all: their glyphs, taken once from the font, are placed side by
  // side as the layout places them. The context's clipping holds for both;
  // other drawing modes than plain copying go through the context.
  void DrawLine(wxDC& dc, const wxString& text, const char* ascii, size_t length, int x, int y) {
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    // Without a graphics context, or in another drawing mode, only the context's own text drawing
    // gives the right result.
    if (gc == nullptr || dc.GetLogicalFunction() != wxCOPY ||
        gc->GetCompositionMode() != wxCOMPOSITION_OVER) {
      dc.DrawText(text, x, y);
      return;
    }
    // DrawGlyphs returns false only before it has drawn anything, so the text is never drawn
    // twice.
    if (ascii == nullptr || !DrawGlyphs(gc, dc, ascii, length, x, y)) gc->DrawText(text, x, y);
  }

  bool DrawGlyphs(wxGraphicsContext* gc, wxDC& dc, const char* ascii, size_t length, int x, int y) {
    auto* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    if (cr == nullptr || length == 0) return false;
    // Tried once per renderer: LoadGlyphs leaves the unknown state whether it succeeds or not, so
    // an unsuitable font is not examined again for each cell.
    if (m_glyphState == kGlyphsUnknown) LoadGlyphs(cr, dc.GetFont());
    if (m_glyphState != kGlyphsReady) return false;
    if (m_glyphString == nullptr) m_glyphString = pango_glyph_string_new();
    // One glyph string is kept and resized for each text, which spares an allocation per cell.
    pango_glyph_string_set_size(m_glyphString, static_cast<gint>(length));
    for (size_t i = 0; i < length; ++i) {
      // Measure has already admitted only the codes 32 to 126, so the index stays within 0 to 94;
      // 'A' (65) gives 33.
      const int c = static_cast<unsigned char>(ascii[i]) - 32;
      PangoGlyphInfo& g = m_glyphString->glyphs[i];
      g.glyph = m_glyphs[c];
      g.geometry.width = m_glyphWidths[c];
      g.geometry.x_offset = 0;
      g.geometry.y_offset = 0;
      g.attr.is_cluster_start = 1;
      // Maps a glyph to its byte in the text; with one byte and one glyph per character both have
      // the same index.
      m_glyphString->log_clusters[i] = static_cast<gint>(i);
    }
    const wxColour fore = dc.GetTextForeground();
    // Saved and restored so that the colour set here does not leak into later drawing on the same
    // context.
    cairo_save(cr);
    cairo_set_source_rgba(cr, fore.Red() / 255.0, fore.Green() / 255.0, fore.Blue() / 255.0,
                          fore.Alpha() / 255.0);
    // Pango draws from the baseline, while y is the top of the text. A baseline of 12288 units, at
    // 1024 units per pixel, moves the origin down by 12 pixels.
    cairo_move_to(cr, x, y + static_cast<double>(m_baseline) / PANGO_SCALE);
    pango_cairo_show_glyph_string(cr, m_pangoFont, m_glyphString);
    cairo_restore(cr);
    return true;
  }

  // Each printable ASCII character laid out alone in the renderer's font:
  // its glyph and advance, all from one font (no fallback font, nothing
  // moved off its place), and the baseline. Anything else leaves the
  // characters to the layout.
  void LoadGlyphs(cairo_t* cr, const wxFont& font) {
    // Set first, so that each early return below leaves the renderer on the fallback; only a
    // complete set of glyphs changes it to ready.
    m_glyphState = kGlyphsUnusable;
    // Underline and strikethrough are drawn by the text layout and are not part of the glyphs.
    if (!font.IsOk() || font.GetUnderlined() || font.GetStrikethrough()) return;
    const wxNativeFontInfo* info = font.GetNativeFontInfo();
    if (info == nullptr || info->description == nullptr) return;
    // Made from the target's cairo context, so the glyphs and advances follow its resolution and
    // font options.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, info->description);
    PangoFont* used = nullptr;
    bool ok = true;
    for (int c = 32; c <= 126 && ok; ++c) {
      const char ch = static_cast<char>(c);
      // The length is given because a single char has no terminating zero.
      pango_layout_set_text(layout, &ch, 1);
      PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
      // Exactly one run is accepted: no run means nothing to draw, and a second one means the
      // character was split up.
      ok = line != nullptr && line->runs != nullptr && line->runs->next == nullptr;
      if (!ok) break;
      const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
      // DrawGlyphs passes one font for the whole string, so a character taken from a different
      // font rules out the set.
      ok = run->glyphs->num_glyphs == 1 && (used == nullptr || run->item->analysis.font == used);
      if (!ok) break;
      const PangoGlyphInfo& g = run->glyphs->glyphs[0];
      // The flag marks a character for which the font has no glyph. An offset would be lost as
      // well, because DrawGlyphs places each glyph with offsets of zero.
      ok = (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && g.geometry.x_offset == 0 &&
           g.geometry.y_offset == 0;
      used = run->item->analysis.font;
      m_glyphs[c - 32] = g.glyph;
      m_glyphWidths[c - 32] = g.geometry.width;
    }
    if (ok && used != nullptr) {
      pango_layout_set_text(layout, "0", 1);
      // Taken from a layout in the same font, so that glyph drawing puts the text at the height
      // where the layout would put it.
      m_baseline = pango_layout_get_baseline(layout);
      // The run only lends its font; this reference keeps it alive after the layout is gone.
      m_pangoFont = PANGO_FONT(g_object_ref(used));
      m_glyphState = kGlyphsReady;
    }
    g_object_unref(layout);
  }

  bool Measure(wxDC& dc, const std::string& utf8, size_t length, wxCoord& w, wxCoord& h) {
    // Any byte outside 32 to 126 ends the shortcut, so tabs and all multi-byte UTF-8 characters
    // are measured by the toolkit. A length of 0, from a text that begins with a line break,
    // passes with width 0.
    for (size_t i = 0; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(utf8[i]);
      if (c < 32 || c > 126) return false;
    }
    // Minus one means not measured yet. The first text pays for 95 measurements, later ones only
    // add up; the tallest character gives the height for all texts.
    if (m_height < 0) {
      for (int c = 32; c <= 126; ++c) {
        wxCoord cw = 0, ch = 0;
        dc.GetTextExtent(wxString(static_cast<wxChar>(c)), &cw, &ch);
        m_advance[c - 32] = cw;
        m_height = std::max<int>(m_height, ch);
      }
    }
    w = 0;
    // With digits 7 pixels wide, "1250" is 28 pixels wide.
    for (size_t i = 0; i < length; ++i) w += m_advance[static_cast<unsigned char>(utf8[i]) - 32];
    h = m_height;
    return true;
  }

  const CSheetModel* m_model;
  // In pixels, for the codes 32 to 126: 126 - 32 + 1 = 95 entries.
  int m_advance[95] = {};
  int m_height = -1;
  enum { kGlyphsUnknown, kGlyphsReady, kGlyphsUnusable };
  int m_glyphState = kGlyphsUnknown;
  PangoGlyph m_glyphs[95] = {};
  // In Pango units, unlike m_advance, because they go straight into the glyph string.
  int m_glyphWidths[95] = {};
  int m_baseline = 0;  // from the layout's top, in Pango units
  PangoFont* m_pangoFont = nullptr;
  PangoGlyphString* m_glyphString = nullptr;
};

// Looks of a cell from the model: colours of its row, its font, alignment,
// whether it can be edited and the editor of its cell type. Cells of the
// same looks share one attribute object.
class CSheetGrid::CAttrProvider : public wxGridCellAttrProvider {
 public:
  explicit CAttrProvider(CSheetGrid* grid) : m_grid(grid) {}
  ~CAttrProvider() override { Clear(); }

  wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) const override {
    const CSheetModel& m = m_grid->m_model;
    const LONG c = col + 1, r = row + 1;
    // The key must hold everything Make reads from the model; a look left out of it would be
    // shared between cells that differ in it.
    TKey key;
    key.type = m.GetCellType(c, r);
    m.GetRowColor(r, key.back, key.text);
    key.font = m.GetFont(c, r);
    // Either reason is enough: a cell type without editing, or a locked cell.
    key.readOnly = !key.type.edit || m.IsCellLocked(c, r);
    for (auto& [k, attr] : m_attrs)
      if (k == key) {
        // The cache keeps its own reference and the caller gets another, which the grid gives back
        // when it is done with the attribute.
        attr->IncRef();
        return attr;
      }
    // Looks seldom vary; a sheet whose rows all differ starts again.
    if (m_attrs.size() > 64) Clear();
    // A new attribute is born with one reference, which becomes the cache's. Attributes the grid
    // still holds survive a Clear through their own references.
    wxGridCellAttr* attr = Make(key);
    m_attrs.emplace_back(key, attr);
    attr->IncRef();
    return attr;
  }

  // The reference points into a vector, so it holds only until the next call of Font or Clear;
  // Make hands it on at once.
  const wxFont& Font(const TSheetFont& f) const {
    for (const auto& [font, made] : m_fonts)
      if (font == f) return made;
    m_fonts.emplace_back(f, MakeSheetFont(f));
    return m_fonts.back().second;
  }

  // Const because GetAttr, which is const, calls it; the caches are mutable for the same reason.
  // References are dropped and nothing is deleted directly, since the grid may still use an
  // attribute or editor.
  void Clear() const {
    for (auto& [k, attr] : m_attrs) attr->DecRef();
    m_attrs.clear();
    for (auto& [length, editor] : m_editors) editor->DecRef();
    m_editors.clear();
    m_fonts.clear();
  }

 private:
  struct TKey {
    TSheetCellType type;
    COLORREF back = 0, text = 0;
    TSheetFont font;
    bool readOnly = false;
    // Compares all members, so a look added to the key takes part in the search without further
    // code.
    bool operator==(const TKey&) const = default;
  };

  wxGridCellAttr* Make(const TKey& key) const {
    auto* attr = new wxGridCellAttr;
    const bool multi = (key.type.style & SS_STYLE_MULTILINE) != 0;
    // Several lines start at the top unless the style centres them; a single line is always
    // centred vertically.
    attr->SetAlignment((key.type.style & SS_STYLE_HCENTER) ? wxALIGN_CENTRE : wxALIGN_LEFT,
                       multi && !(key.type.style & SS_STYLE_VCENTER) ? wxALIGN_TOP : wxALIGN_CENTRE);
    attr->SetBackgroundColour(SheetColour(key.back));
    attr->SetTextColour(SheetColour(key.text));
    attr->SetFont(Font(key.font));
    attr->SetReadOnly(key.readOnly);
    // A text stays in its own cell (looking at the neighbours for room to
    // run into would cost every drawn cell their looks too).
    attr->SetOverflow(false);
    // The attribute takes over the reference that Editor added for it.
    if (key.type.edit) attr->SetEditor(Editor(key.type.maxLength));
    // Each attribute gets a renderer of its own. CSheetLineRenderer keeps the widths and glyphs of
    // the first font it meets, so sharing one between looks would place texts by the wrong font.
    if (multi)
      attr->SetRenderer(new wxGridCellAutoWrapStringRenderer);
    else
      attr->SetRenderer(new CSheetLineRenderer(&m_grid->m_model));
    return attr;
  }

  wxGridCellEditor* Editor(LONG maxLength) const {
    // The lookup creates an empty slot for a new length, which the next line fills. Cells with the
    // same maximum length share one editor, and a negative length is taken as 0.
    wxGridCellEditor*& e = m_editors[maxLength];
    if (!e) e = new wxGridCellTextEditor(static_cast<size_t>(std::max<LONG>(0, maxLength)));
    // The map keeps the first reference until Clear; this one is for the caller.
    e->IncRef();
    return e;
  }

  CSheetGrid* m_grid;
  mutable std::vector<std::pair<TKey, wxGridCellAttr*>> m_attrs;
  mutable std::vector<std::pair<TSheetFont, wxFont>> m_fonts;
  mutable std::map<LONG, wxGridCellEditor*> m_editors;
};

CSheetGrid::CSheetGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxGrid(parent, id, pos, size, wxWANTS_CHARS) {
  // The table takes over the attribute provider and the grid takes over the table, so neither is
  // deleted here.
  m_table = new CTable(this);
  m_table->SetAttrProvider(new CAttrProvider(this));
  SetTable(m_table, true, wxGridSelectCells);
  // The grid has just read these counts from the table. SyncShape works out later additions and
  // removals from them, so they must match what the grid knows.
  m_knownRows = m_model.GetMaxRows();
  m_knownCols = m_model.GetMaxCols();
  // The listener is set once the table and the counts are in place, because a change reported
  // earlier would reach a grid that cannot follow it.
  m_model.SetListener(this);
  DisableDragRowSize();
  SetDefaultCellOverflow(false);
  SetRowLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
  // The listener hears only of later changes, so the present sizes and looks are fetched once
  // here.
  SyncSizes();
  SyncLook();
  // Bound to the inner window that shows the cells, which is where their paint events go.
  GetGridWindow()->Bind(wxEVT_PAINT, &CSheetGrid::OnGridPaint, this);
  Bind(wxEVT_KEY_DOWN, &CSheetGrid::OnKeyDown, this);
  Bind(wxEVT_CHAR, &CSheetGrid::OnChar, this);
  Bind(wxEVT_GRID_SELECT_CELL, &CSheetGrid::OnSelectCell, this);
  Bind(wxEVT_GRID_RANGE_SELECTED, &CSheetGrid::OnRangeSelected, this);
  Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CSheetGrid::OnCellClick, this);
  Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &CSheetGrid::OnCellClick, this);
  Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CSheetGrid::OnLabelClick, this);
  Bind(wxEVT_GRID_LABEL_LEFT_DCLICK, &CSheetGrid::OnLabelClick, this);
  Bind(wxEVT_GRID_EDITOR_SHOWN, &CSheetGrid::OnEditorShown, this);
  Bind(wxEVT_GRID_EDITOR_HIDDEN, &CSheetGrid::OnEditorHidden, this);
  Bind(wxEVT_GRID_COL_SIZE, &CSheetGrid::OnColSize, this);
}

CSheetGrid::~CSheetGrid() {
  // Cuts both directions before the members go: the model no longer calls here, and Notify returns
  // 0 without an owner.
  m_model.SetListener(nullptr);
  m_owner = nullptr;
}

BOOL CSheetGrid::LoadSettings(const std::string& path, std::string* error) {
  return m_model.LoadSettings(path, error);
}

LRESULT CSheetGrid::Notify(UINT message, LPARAM lParam) {
  // Without an owner the answer is 0, which callers read as no objection.
  return m_owner ? m_owner->OnSheetNotify(message, lParam) : 0;
}

LRESULT CSheetGrid::NotifyCell(UINT message, LONG col, LONG row) {
  // The notice lives on the stack, so the owner may use it only during the call.
  TSheetCellNotify n{col, row};
  return Notify(message, reinterpret_cast<LPARAM>(&n));
}

// ---- model to grid

void CSheetGrid::OnSheetChanged(DWORD what, const TSheetBlock& where) {
  if (m_syncing) return;
  // The shape comes first because the steps below work with m_knownRows and m_knownCols, which
  // SyncShape updates.
  if (what & SHEET_CHANGED_SHAPE) SyncShape();
  if (what & SHEET_CHANGED_SIZES) SyncSizes();
  if (what & SHEET_CHANGED_LOOK) SyncLook();
  if (what & SHEET_CHANGED_HEADERS) {
    GetGridColLabelWindow()->Refresh(false);
    GetGridRowLabelWindow()->Refresh(false);
    GetGridCornerLabelWindow()->Refresh(false);
  }
  if (what & SHEET_CHANGED_CELLS) RefreshCells(where);
  if (what & SHEET_CHANGED_ACTIVE) SyncActive();
  if (what & SHEET_CHANGED_SELECTION) SyncSelection();
  if (what & SHEET_CHANGED_EDITMODE) SyncEditMode();
  if (what & SHEET_CHANGED_TOPLEFT) SyncTopLeft();
}

void CSheetGrid::SyncShape() {
  ++m_syncing;
  // The cell being edited may be among those removed.
  if (IsCellEditControlEnabled()) DisableCellEditControl();
  BeginBatch();
  const LONG rows = m_model.GetMaxRows(), cols = m_model.GetMaxCols();
  // The grid learns the difference at the end only: from 100 to 120 rows it is told of 20
  // appended; from 100 to 80, of 20 deleted from index 80 on.
  if (rows > m_knownRows) {
    wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, rows - m_knownRows);
    ProcessTableMessage(msg);
  } else if (rows < m_knownRows) {
    wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_ROWS_DELETED, rows, m_knownRows - rows);
    ProcessTableMessage(msg);
  }
  if (cols > m_knownCols) {
    wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_COLS_APPENDED, cols - m_knownCols);
    ProcessTableMessage(msg);
  } else if (cols < m_knownCols) {
    wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_COLS_DELETED, cols, m_knownCols - cols);
    ProcessTableMessage(msg);
  }
  // Updated before the calls below, since SyncSizes limits its loops by these counts.
  m_knownRows = rows;
  m_knownCols = cols;
  --m_syncing;
  SyncSizes();
  SyncActive();
  SyncSelection();
  EndBatch();
  ForceRefresh();
}

void CSheetGrid::SyncSizes() {
  ++m_syncing;
  BeginBatch();
  // One shared height: 40000 rows cost no per-row entries.
  const int rowHeight = std::max(1, Round(m_model.GetDefaultRowHeight()));
  // This also resets the existing rows, so the rows with heights of their own must be set again
  // afterwards.
  SetDefaultRowSize(rowHeight, true);
  for (const auto& [row, height] : m_model.RowHeightOverrides())
    if (row <= m_knownRows) SetRowSize(row - 1, Round(height));
  // One step of the vertical scroll bar is one row of default height.
  SetScrollLineY(rowHeight);
  // Limited by both counts, because the model may already have another shape than the grid. Widths
  // that already match are left alone.
  for (LONG c = 1; c <= m_knownCols && c <= m_model.GetMaxCols(); ++c)
    if (GetColSize(c - 1) != Round(m_model.GetColWidth(c))) SetColSize(c - 1, Round(m_model.GetColWidth(c)));
  const int labels = Round(SheetHeaderHeight(m_model));
  if (GetColLabelSize() != labels) SetColLabelSize(labels);
  const int rowLabels = Round(SheetRowHeaderWidth(m_model));
  if (GetRowLabelSize() != rowLabels) SetRowLabelSize(rowLabels);
  EndBatch();
  --m_syncing;
  // Other sizes may show other cells; forgetting the last block makes the next paint report them
  // again.
  m_visibleKnown = false;
}

void CSheetGrid::SyncLook() {
  const TSheetSettings& s = m_model.GetSettings();
  EnableGridLines(m_model.GetBool(SS_OPT_GRID_LINES) != FALSE);
  SetGridLineColour(SheetColour(s.grid));
  EnableDragColSize(m_model.GetBool(SS_OPT_COL_RESIZE) != FALSE);
  const int pen = m_model.GetBool(SS_OPT_THICK_CURSOR) ? 3 : 1;
  SetCellHighlightPenWidth(pen);
  SetCellHighlightROPenWidth(pen);
  SetCellHighlightColour(*wxBLACK);
  // A hidden selection still exists in the grid; it is only painted in the ordinary colours.
  if (m_model.GetBool(SS_OPT_SHOW_SELECTION)) {
    SetSelectionBackground(SheetColour(s.selection));
    SetSelectionForeground(SheetColour(s.text));
  } else {
    SetSelectionBackground(SheetColour(s.background));
    SetSelectionForeground(SheetColour(s.text));
  }
  SetLabelBackgroundColour(SheetColour(s.headerBackground));
  SetLabelTextColour(SheetColour(s.headerText));
  // The font is kept together with the description it was made from, so DrawRowLabel can reuse it
  // instead of making one for each row.
  m_labelFontOf = m_model.GetFont(SS_HEADER, 1);
  m_labelFont = MakeSheetFont(m_labelFontOf);
  SetLabelFont(m_labelFont);
  SetDefaultCellBackgroundColour(SheetColour(s.background));
  SetDefaultCellTextColour(SheetColour(s.text));
  SetDefaultCellFont(MakeSheetFont(s.cellFont));
  ForceRefresh();
}

void CSheetGrid::SyncActive() {
  LONG col, row;
  if (!m_model.GetActiveCell(col, row)) return;
  // Also ends the round trip when the grid's cursor is where the model wants it.
  if (GetGridCursorRow() == row - 1 && GetGridCursorCol() == col - 1) return;
  // Under the guard OnSelectCell neither asks the owner about leaving the cell nor writes back to
  // the model.
  ++m_syncing;
  SetGridCursor(row - 1, col - 1);
  --m_syncing;
}

void CSheetGrid::SyncSelection() {
  TSheetBlock b;
  LONG c1 = 0, r1 = 0, c2 = -1, r2 = -1;
  const bool want = m_model.GetSelection(b) && m_model.ResolveBlock(b, c1, r1, c2, r2);
  // The grid showing that block already (rows added under a selection of
  // whole columns change it, most other changes do not): nothing to draw.
  int blocks = 0;
  bool same = false;
  for (const wxGridBlockCoords& g : GetSelectedBlocks()) {
    ++blocks;
    // Holds the result for the last block looked at; it counts only when there is exactly one.
    same = g.GetTopRow() == r1 - 1 && g.GetLeftCol() == c1 - 1 && g.GetBottomRow() == r2 - 1 &&
           g.GetRightCol() == c2 - 1;
  }
  // Nothing to do when both sides have no selection, or when the grid's single block is the wanted
  // one.
  if ((!want && blocks == 0) || (want && blocks == 1 && same)) return;
  ++m_syncing;
  ClearSelection();
  if (want) SelectBlock(r1 - 1, c1 - 1, r2 - 1, c2 - 1);
  --m_syncing;
}

void CSheetGrid::SyncEditMode() {
  if (m_model.GetEditMode() && !IsCellEditControlEnabled()) {
    // The editor opens at the grid's cursor, so the cursor has to reach the active cell first.
    SyncActive();
    // Tells OnEditorShown that the program opens the editor, so the owner is not asked for
    // permission.
    m_programEdit = true;
    // The state is read again after the request, as opening can still fail.
    const bool shown = CanEnableCellControl() && (EnableCellEditControl(true), IsCellEditControlEnabled());
    m_programEdit = false;
    if (!shown) {
      ++m_syncing;
      // No editor appeared, so the model must not stay in edit mode; the guard keeps this from
      // coming back here.
      m_model.SetEditMode(FALSE);
      --m_syncing;
    }
  } else if (!m_model.GetEditMode() && IsCellEditControlEnabled()) {
    DisableCellEditControl();
  }
}

void CSheetGrid::SyncTopLeft() {
  LONG col, row;
  m_model.GetTopLeft(col, row);
  if (m_model.GetMaxCols() > 0 && m_model.GetMaxRows() > 0)
    ScrollCellIntoView(col, row, SS_SHOW_TOP | SS_SHOW_LEFT);
}

void CSheetGrid::RefreshCells(const TSheetBlock& where) {
  LONG c1, r1, c2, r2;
  if (!m_model.ResolveBlock(where, c1, r1, c2, r2)) return;
  // Only what is on the screen needs drawing; the rest is drawn when it
  // scrolls into view.
  TSheetBlock v;
  if (!GetVisibleCells(v)) return;
  // Cuts the changed block to the visible one: rows 1 to 500 changed with 40 to 70 on the screen
  // leaves 40 to 70. The next test catches blocks that do not meet.
  c1 = std::max(c1, v.col1);
  r1 = std::max(r1, v.row1);
  c2 = std::min(c2, v.col2);
  r2 = std::min(r2, v.row2);
  if (c1 > c2 || r1 > r2) return;
  RefreshBlock(r1 - 1, c1 - 1, r2 - 1, c2 - 1);
}

BOOL CSheetGrid::GetVisibleCells(TSheetBlock& block) const {
  // Both shapes are tested because the model can be ahead of the grid.
  if (m_model.GetMaxRows() < 1 || m_model.GetMaxCols() < 1 || m_knownRows < 1 || m_knownCols < 1)
    return FALSE;
  int x0 = 0, y0 = 0;
  CalcUnscrolledPosition(0, 0, &x0, &y0);
  const wxSize client = GetGridWindow()->GetClientSize();
  if (client.x <= 0 || client.y <= 0) return FALSE;
  block.col1 = XToCol(x0, true) + 1;
  // The last visible pixel is one before the client width: scrolled by 120 in a window 300 wide,
  // the pixels run from 120 to 419. The true argument makes a point past the last column count as
  // that column. Cells that show only in part are included.
  block.col2 = XToCol(x0 + client.x - 1, true) + 1;
  block.row1 = YToRow(y0, true) + 1;
  block.row2 = YToRow(y0 + client.y - 1, true) + 1;
  // A position not found is -1 and has become 0 by the addition, so it fails here.
  return block.col1 >= 1 && block.row1 >= 1 ? TRUE : FALSE;
}

void CSheetGrid::CheckVisibleCells() {
  TSheetBlock v;
  const bool known = GetVisibleCells(v) != FALSE;
  // Nothing to report when no cells are visible now or before, or when the block is the same.
  if (known == m_visibleKnown && (!known || v == m_visible)) return;
  m_visibleKnown = known;
  if (known) {
    m_visible = v;
    ++m_syncing;
    // The guard keeps the model's answer from scrolling the grid in the middle of a scroll.
    m_model.SetTopLeft(v.col1, v.row1);
    --m_syncing;
  }
  ++m_visibleNotices;
  // Sent also when the cells stop being visible, not only when the block moves.
  if (m_owner) m_owner->OnSheetCommand(SSN_VISIBLECHANGED);
}

void CSheetGrid::OnGridPaint(wxPaintEvent& event) {
  // Before the grid draws: the owner fills the cells that came into view.
  CheckVisibleCells();
  event.Skip();
}

void CSheetGrid::ScrollToPixels(int x, int y) {
  int ux = 1, uy = 1;
  GetScrollPixelsPerUnit(&ux, &uy);
  // Scrolling works in whole units, rounded down: x = 37 with units of 15 gives unit 2, which is
  // pixel 30. A unit of 0 means that the direction does not scroll, and -1 leaves it as it is.
  Scroll(ux > 0 ? std::max(0, x) / ux : -1, uy > 0 ? std::max(0, y) / uy : -1);
}

BOOL CSheetGrid::ScrollCellIntoView(LONG col, LONG row, int position) {
  // Tested against the grid's own counts, since the rectangle below comes from the grid.
  if (col < 1 || col > m_knownCols || row < 1 || row > m_knownRows) return FALSE;
  if (position == SS_SHOW_NEAREST) {
    MakeCellVisible(row - 1, col - 1);
    return TRUE;
  }
  const wxRect cell = CellToRect(row - 1, col - 1);
  const wxSize client = GetGridWindow()->GetClientSize();
  int vx = 0, vy = 0;
  // Starts from the present position, so a direction without a stated place moves only if it must.
  CalcUnscrolledPosition(0, 0, &vx, &vy);
  // The low two bits place the row and the next two the column. For a cell at y = 500, 20 high, in
  // a window 300 high, bottom gives 220 and centre 360.
  switch (position & 3) {
    case SS_SHOW_TOP: vy = cell.y; break;
    case SS_SHOW_BOTTOM: vy = cell.y + cell.height - client.y; break;
    case SS_SHOW_VCENTER: vy = cell.y - (client.y - cell.height) / 2; break;
    // Moves as little as possible: a cell above goes to the top edge, one below to the bottom
    // edge, and one in view causes no move.
    default:
      if (cell.y < vy) vy = cell.y;
      else if (cell.y + cell.height > vy + client.y) vy = cell.y + cell.height - client.y;
  }
  switch (position & 12) {
    case SS_SHOW_LEFT: vx = cell.x; break;
    case SS_SHOW_RIGHT: vx = cell.x + cell.width - client.x; break;
    case SS_SHOW_HCENTER: vx = cell.x - (client.x - cell.width) / 2; break;
    default:
      if (cell.x < vx) vx = cell.x;
      else if (cell.x + cell.width > vx + client.x) vx = cell.x + cell.width - client.x;
  }
  ScrollToPixels(vx, vy);
  return TRUE;
}

// ---- user to model and owner

void CSheetGrid::CommitTyped(LONG col, LONG row, const std::string& text) {
  // Copied because the owner, when notified, may open another editor, and OnEditorShown then
  // overwrites m_editOld.
  const std::string old = m_editOld;
  const std::string kept = ApplyCellTypeToText(m_model.GetCellType(col, row), text);
  // Compared after fitting to the cell type, so typing that ends in the same text sends no
  // notices.
  if (kept == m_model.CellText(col, row)) return;
  // Stored before the owner is asked, so the owner finds the new text in the model. A nonzero
  // answer puts back the text from when the editor opened, and SSM_CHANGED is not sent.
  m_model.SetText(col, row, kept);
  if (NotifyCell(SSM_EDITCOMMIT, col, row) != 0) {
    m_model.SetText(col, row, old);
    return;
  }
  NotifyCell(SSM_CHANGED, col, row);
}

void CSheetGrid::OnKeyDown(wxKeyEvent& event) {
  const LONG vk = WindowsKeyCode(event.GetKeyCode());
  // Taken before the owner is told, because the owner may open the editor on this very key.
  const BOOL editing = IsCellEditControlEnabled() ? TRUE : FALSE;
  // The owner took the key (Delete emptying the block): nothing more.
  if (Notify(SSM_KEYDOWN, vk) != 0) return;
  // The owner opened the editor on this key (Enter): the key did its work.
  if (!editing && IsCellEditControlEnabled()) return;
  // Returning without Skip keeps the key from the grid, so the cursor stays.
  if (vk == SS_VK_TAB && !m_model.GetBool(SS_OPT_TAB_MOVES)) return;
  // Delete and Backspace start an edit of an emptied cell in the grid: a
  // typed key, asked for as one.
  if ((vk == SS_VK_DELETE || vk == SS_VK_BACK) && !editing && !event.HasModifiers() &&
      CanEnableCellControl()) {
    if (!m_model.GetBool(SS_OPT_TYPE_TO_EDIT)) return;
    TSheetEditStart start{GetGridCursorCol() + 1, GetGridCursorRow() + 1, SS_EDIT_BY_KEY, 0, 0};
    Notify(SSM_EDITSTART, reinterpret_cast<LPARAM>(&start));
    if (start.cancel) return;
    // OnEditorShown sees this and does not ask the owner a second time for the same edit.
    m_editAsked = true;
  }
  // Closes the editor and leaves the cursor in the cell; passed on, the key would move it down.
  if (vk == SS_VK_RETURN && editing && !m_model.GetBool(SS_OPT_ENTER_MOVES_DOWN)) {
    DisableCellEditControl();
    return;
  }
  event.Skip();
}

void CSheetGrid::OnChar(wxKeyEvent& event) {
  const wxChar ch = event.GetUnicodeKey();
  // Keys that give no character have code 0 here and so count as not printable.
  const bool printable = ch >= 32 && ch != 127 && !event.ControlDown() && !event.AltDown();
  // Characters reach the grid itself while its editor is open only when an
  // input method committed several at once (a Chinese word): the first one
  // opened the editor, the others belong in it.
  if (printable && IsCellEditControlEnabled()) {
    // GetCellEditor adds a reference, which this pointer gives back at the end of the block.
    const wxGridCellEditorPtr editor(GetCellEditor(GetGridCursorRow(), GetGridCursorCol()));
    if (auto* text = editor ? wxDynamicCast(editor->GetControl(), wxTextCtrl) : nullptr) {
      text->WriteText(wxString(ch));
      return;
    }
  }
  if (!printable || IsCellEditControlEnabled() || !CanEnableCellControl()) {
    event.Skip();
    return;
  }
  if (!m_model.GetBool(SS_OPT_TYPE_TO_EDIT)) return;
  TSheetEditStart start{GetGridCursorCol() + 1, GetGridCursorRow() + 1, SS_EDIT_BY_KEY, 0, 0};
  Notify(SSM_EDITSTART, reinterpret_cast<LPARAM>(&start));
  if (start.cancel) return;
  m_editAsked = true;
  // The owner agreed, so the grid now opens its editor with the character.
  event.Skip();
}

void CSheetGrid::OnEditorShown(wxGridEvent& event) {
  const LONG col = event.GetCol() + 1, row = event.GetRow() + 1;
  // Asks only for edits that no one has cleared yet, such as one started with the mouse. Typed
  // keys were asked about in OnKeyDown or OnChar, and SyncEditMode opens the editor for the
  // program.
  if (!m_editAsked && !m_programEdit) {
    TSheetEditStart start{col, row, SS_EDIT_BY_COMMAND, 0, 0};
    Notify(SSM_EDITSTART, reinterpret_cast<LPARAM>(&start));
    if (start.cancel) {
      event.Veto();
      return;
    }
  }
  // Valid for one opening only; left set, it would let the next edit start without asking.
  m_editAsked = false;
  // CommitTyped puts this text back when the owner refuses the new one.
  m_editOld = m_model.CellText(col, row);
  ++m_syncing;
  m_model.SetEditMode(TRUE);
  --m_syncing;
  event.Skip();
}

void CSheetGrid::OnEditorHidden(wxGridEvent& event) {
  // The grid is already closing the editor, so SyncEditMode must not act on this change.
  ++m_syncing;
  m_model.SetEditMode(FALSE);
  --m_syncing;
  event.Skip();
}

void CSheetGrid::OnSelectCell(wxGridEvent& event) {
  if (m_syncing) {
    event.Skip();
    return;
  }
  const LONG col = event.GetCol() + 1, row = event.GetRow() + 1;
  LONG oldCol = 0, oldRow = 0;
  m_model.GetActiveCell(oldCol, oldRow);
  TSheetLeaveCell leave{oldCol, oldRow, col, row};
  // Asked before the model changes: a nonzero answer vetoes the move, and grid and model both keep
  // the old cell. Without an active cell there is nothing to leave.
  if (oldCol >= 1 && Notify(SSM_LEAVECELL, reinterpret_cast<LPARAM>(&leave)) != 0) {
    event.Veto();
    return;
  }
  ++m_syncing;
  m_model.SetActiveCell(col, row);
  --m_syncing;
  NotifyCell(SSM_ACTIVECELL, col, row);
  event.Skip();
}

void CSheetGrid::OnRangeSelected(wxGridRangeSelectEvent& event) {
  // Passed on in each case, also when the change came from SyncSelection.
  event.Skip();
  if (m_syncing) return;
  // The model keeps one block: the last one the user made.
  TSheetBlock b;
  bool any = false;
  for (const wxGridBlockCoords& block : GetSelectedBlocks()) {
    b = TSheetBlock{block.GetLeftCol() + 1, block.GetTopRow() + 1, block.GetRightCol() + 1,
                    block.GetBottomRow() + 1};
    any = true;
  }
  ++m_syncing;
  if (!any) {
    m_model.ClearSelection();
  } else {
    // Blocks over every row are whole columns, over every column whole rows.
    if (b.row1 == 1 && b.row2 == m_model.GetMaxRows()) b.row1 = b.row2 = SS_ALL;
    if (b.col1 == 1 && b.col2 == m_model.GetMaxCols()) b.col1 = b.col2 = SS_ALL;
    m_model.SetSelection(b);
  }
  --m_syncing;
}

void CSheetGrid::OnCellClick(wxGridEvent& event) {
  const UINT message = event.GetEventType() == wxEVT_GRID_CELL_LEFT_DCLICK ? SSM_DBLCLK : SSM_CLICK;
  // The owner hears of the click before Skip lets the grid act on it.
  NotifyCell(message, event.GetCol() + 1, event.GetRow() + 1);
  event.Skip();
}

LONG CSheetGrid::HeaderRowAt(int y) const {
  if (m_model.GetColHeaderRows() < 2) return SS_HEADER;
  // With a first header row 20 pixels high, y = 19 belongs to it and y = 20 to the second.
  return y < Round(m_model.GetRowHeight(SS_HEADER)) ? SS_HEADER : SS_HEADER2;
}

void CSheetGrid::OnLabelClick(wxGridEvent& event) {
  const UINT message = event.GetEventType() == wxEVT_GRID_LABEL_LEFT_DCLICK ? SSM_DBLCLK : SSM_CLICK;
  const int col = event.GetCol(), row = event.GetRow();
  // The grid gives -1 for the direction a label does not belong to; both are -1 at the corner.
  if (col >= 0)
    NotifyCell(message, col + 1, HeaderRowAt(event.GetPosition().y));
  else if (row >= 0)
    NotifyCell(message, SS_HEADER, row + 1);
  else
    NotifyCell(message, SS_HEADER, SS_HEADER);
  event.Skip();
}

void CSheetGrid::OnColSize(wxGridSizeEvent& event) {
  const int col = event.GetRowOrCol();
  // The grid already has the dragged width, so SyncSizes need not run for it.
  ++m_syncing;
  m_model.SetColWidth(col + 1, GetColSize(col));
  --m_syncing;
  NotifyCell(SSM_COLWIDTH, col + 1, SS_ALL);
  event.Skip();
}

wxPen CSheetGrid::GetDefaultGridLinePen() {
  wxPen pen(GetGridLineColour());
  pen.SetCap(wxCAP_PROJECTING);
  pen.SetJoin(wxJOIN_MITER);
  return pen;
}

// ---- header drawing

void CSheetGrid::DrawColLabel(wxDC& dc, int col) {
  const LONG c = col + 1;
  // Leaves out columns of no width, and columns the model has dropped before the grid was told.
  if (c > m_model.GetMaxCols() || GetColWidth(col) <= 0) return;
  const TSheetSettings& s = m_model.GetSettings();
  const wxPen line(SheetColour(s.headerLines));
  // GetColRight is the first pixel past the column: a column from 100, 80 wide, covers 100 to 179.
  const int left = GetColLeft(col), right = GetColRight(col) - 1;  // inclusive
  int top = 0;
  for (LONG code : {SS_HEADER, SS_HEADER2}) {
    if (code == SS_HEADER2 && m_model.GetColHeaderRows() < 2) break;
    if (m_model.GetColHeaderRows() < 1) break;
    const int height = Round(m_model.GetRowHeight(code));
    LONG first, last;
    m_model.GetHeaderSpan(c, code, first, last);
    // A merged span is one cell: its text centred over all of it, each
    // column drawing its own part.
    const wxRect own(left, top, right - left + 1, height);
    // With columns 80 wide and a span from 160 to 400 over three of them, the middle one draws
    // only 240 to 319 but centres the text over all 240 pixels.
    const wxRect span(GetColLeft(first - 1), top, GetColRight(last - 1) - GetColLeft(first - 1), height);
    dc.SetBrush(wxBrush(SheetColour(s.headerBackground)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(own);
    dc.SetPen(line);
    // A line leaves out its end point, hence right + 1.
    dc.DrawLine(left, top + height - 1, right + 1, top + height - 1);
    // Only the last column of a span draws the right border, so no line crosses a merged header.
    if (c == last) dc.DrawLine(right, top, right, top + height);
    {
      // The clipping ends with this inner block, before the next header row is drawn.
      wxDCClipper clip(dc, own);
      dc.SetFont(MakeSheetFont(m_model.GetFont(c, code)));
      dc.SetTextForeground(SheetColour(s.headerText));
      DrawSheetText(dc, m_model.GetText(c, code), wxRect(span).Deflate(1), m_model.GetCellType(c, code).style);
    }
    top += height;
  }
}

void CSheetGrid::DrawRowLabel(wxDC& dc, int row) {
  const LONG r = row + 1;
  if (r > m_model.GetMaxRows() || GetRowHeight(row) <= 0) return;
  const TSheetSettings& s = m_model.GetSettings();
  const int top = GetRowTop(row), bottom = GetRowBottom(row) - 1;
  const int width = GetRowLabelSize();
  dc.SetBrush(wxBrush(SheetColour(s.headerBackground)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(0, top, width, bottom - top + 1);
  dc.SetPen(wxPen(SheetColour(s.headerLines)));
  dc.DrawLine(0, bottom, width, bottom);
  dc.DrawLine(width - 1, top, width - 1, bottom + 1);
  // Most sheets can reuse the kept label font here; a row with another font description gets a
  // font made for it.
  dc.SetFont(m_model.GetFont(SS_HEADER, r) == m_labelFontOf ? m_labelFont
                                                            : MakeSheetFont(m_model.GetFont(SS_HEADER, r)));
  dc.SetTextForeground(SheetColour(s.headerText));
  // One pixel less each way keeps the text off the border lines drawn above.
  DrawSheetText(dc, m_model.GetText(SS_HEADER, r), wxRect(0, top, width - 1, bottom - top),
                m_model.GetCellType(SS_HEADER, r).style);
}

void CSheetGrid::DrawCornerLabel(wxDC& dc) {
  const TSheetSettings& s = m_model.GetSettings();
  const wxSize size = GetGridCornerLabelWindow()->GetClientSize();
  dc.SetBrush(wxBrush(SheetColour(s.headerBackground)));
  dc.SetPen(wxPen(SheetColour(s.headerLines)));
  // Starts one pixel outside, so the left and top edges fall off the window and only the right and
  // bottom lines show: 50 pixels wide, it covers -1 to 49.
  dc.DrawRectangle(-1, -1, size.x + 1, size.y + 1);
  dc.SetFont(MakeSheetFont(m_model.GetFont(SS_HEADER, SS_HEADER)));
  dc.SetTextForeground(SheetColour(s.headerText));
  DrawSheetText(dc, m_model.GetText(SS_HEADER, SS_HEADER), wxRect(size).Deflate(1),
                SS_STYLE_HCENTER | SS_STYLE_VCENTER | SS_STYLE_MULTILINE);
}

// ---- clipboard

BOOL CSheetGrid::Copy() {
  TSheetBlock block;
  if (!m_model.GetWorkBlock(block)) return FALSE;
  const std::string text = m_model.GetBlockText(block);
  if (!wxTheClipboard->Open()) return FALSE;
  // The clipboard takes over the data object, so it is not deleted here.
  const bool ok = wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
  wxTheClipboard->Close();
  return ok ? TRUE : FALSE;
}

int CSheetGrid::Paste() {
  // Reset first, so a paste that fails early does not leave the count of the one before.
  m_nPasteCut = 0;
  TSheetBlock block;
  if (!m_model.GetWorkBlock(block)) return -1;
  std::string text;
  if (!wxTheClipboard->Open()) return -1;
  bool got = false;
  if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
    wxTextDataObject data;
    got = wxTheClipboard->GetData(data);
    if (got) text = data.GetText().utf8_string();
  }
  // Closed before the owner is notified, so its handlers can open the clipboard themselves.
  wxTheClipboard->Close();
  if (!got) return -1;
  // Finishes a running edit first; otherwise its text could be written over the pasted cells
  // later.
  if (IsCellEditControlEnabled()) DisableCellEditControl();
  const int n = m_model.PasteText(text, [&](LONG col, LONG row) -> BOOL {
    // The owner is asked for each cell, and a nonzero answer refuses it.
    return NotifyCell(SSM_PASTECOMMIT, col, row) == 0 ? TRUE : FALSE;
  }, &m_nPasteCut);
  // One notice stands for the whole paste and names the start of the block.
  if (n > 0) NotifyCell(SSM_CHANGED, block.col1, block.row1);
  return n;
}

// ---- printing

TSheetPaper CSheetGrid::GetPaper() const {
  TSheetPaper p;
  p.width = m_print.paperWidth;
  p.height = m_print.paperHeight;
  if (m_print.printerDC && m_print.printerDC->IsOk()) {
    const wxSize size = m_print.printerDC->GetSize();
    const wxSize ppi = m_print.printerDC->GetPPI();
    // Both are divided or used as a size below, so a printer that reports zeros leaves the stored
    // paper size in force.
    if (ppi.x > 0 && ppi.y > 0 && size.x > 0 && size.y > 0) {
      // Pixels divided by pixels per inch give inches: 2480 at 300 per inch is about 8.27.
      p.width = static_cast<double>(size.x) / ppi.x;
      p.height = static_cast<double>(size.y) / ppi.y;
    }
  }
  p.marginLeft = m_print.marginLeft;
  p.marginTop = m_print.marginTop;
  p.marginRight = m_print.marginRight;
  p.marginBottom = m_print.marginBottom;
  return p;
}

BOOL CSheetGrid::PrintPage(wxDC& dc, LONG page, const wxRect& rect) const {
  const std::vector<TSheetPage> pages = GetPrintPages();
  // Pages count from 1, so page 0 and pages past the end are refused.
  if (page < 1 || page > static_cast<LONG>(pages.size()) || rect.width <= 0 || rect.height <= 0 || !dc.IsOk())
    return FALSE;
  const TSheetPaper paper = GetPaper();
  TSheetPaintLook look;
  // The smaller ratio makes the whole page fit: content of 700 by 1000 in a rectangle of 350 by
  // 400 gives 0.5 and 0.4, so 0.4. The lower bound of 1.0 prevents dividing by zero when the
  // margins use up the paper.
  look.scale = std::min(rect.width / std::max(1.0, paper.ContentWidth()),
                        rect.height / std::max(1.0, paper.ContentHeight()));
  look.color = m_print.printColor;
  look.shadows = m_print.printShadows;
  PaintSheetPage(dc, m_model, pages[static_cast<size_t>(page - 1)], rect, look);
  return TRUE;
}

BOOL CSheetGrid::Print(const std::string& jobName) {
  // Pages are drawn from the model, so a text still in the editor has to be committed first.
  if (IsCellEditControlEnabled()) DisableCellEditControl();
  CSheetPrintout printout(this, jobName);
  return printout.Run(m_print.printerDC, m_print.printData) ? TRUE : FALSE;
}
