/*
 * Creates the white page window and stores or loads its reserved word, name and lock through one
 * page-base record.
 */
#include "pages/gui/Page.h"

#include "pages/PageRecord.h"
#include "pages/WindowClassNames.h"
#include "platform/afx/Archive.h"

VANTREL_IMPLEMENT_SERIAL(CPage, CObject, 1)

CPage::CPage() = default;

CPage::~CPage() = default;

BOOL CPage::Create(wxWindow* parent, const wxRect& rect, long style, long exStyle) {
  if (g_pageClassName.empty()) g_pageClassName = kPageClassName;
  long flags = style | wxFULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN;
  // Any nonzero extended style gives the same sunken border; its single bits are not looked at.
  if (exStyle != 0) flags |= wxBORDER_SUNKEN;
  if (!wxWindow::Create(parent, 0, rect.GetPosition(), rect.GetSize(), flags, wxString(g_pageClassName)))
    return FALSE;
  SetBackgroundColour(*wxWHITE);
  SetCursor(wxCursor(wxCURSOR_ARROW));
  return TRUE;
}

// Loading overwrites the prefilled record, then copies it back with the lock reduced to TRUE or
// FALSE.
void CPage::Serialize(CArchive& ar) {
  TPageBase base;
  base.nReserved = m_nReserved;
  base.nLocked = m_bLocked;
  base.strName = m_strName;
  base.Serialize(ar);
  if (ar.IsLoading()) {
    m_nReserved = base.nReserved;
    m_bLocked = base.nLocked ? TRUE : FALSE;
    m_strName = base.strName;
  }
}
