// CPage: the window that fills a page view, base of the experiment page
// (CLabPage) and of the special page (CPageSpec). It carries the page's
// reserved word, name and locked flag and writes them as the page base
// (pages/PageRecord.h).
#pragma once
#include <wx/window.h>

#include <string>

#include "base/ModifiedNotifier.h"
#include "platform/afx/Object.h"
#include "platform/afx/WinTypes.h"

class CArchive;

class CPage : public wxWindow, public CObject, public CModifiedNotifier {
  VANTREL_DECLARE_SERIAL(CPage)

 public:
  using wxObject::IsKindOf;
  using CObject::IsKindOf;

  CPage();
  ~CPage() override;

  // Creates the page window (white, arrow cursor, id 0, empty title) as a
  // child of `parent` at `rect`; the first call names the page window
  // class (g_pageClassName). The extended style asks for a sunken edge.
  virtual BOOL Create(wxWindow* parent, const wxRect& rect, long style, long exStyle);
  virtual BOOL HasSplitters() { return TRUE; }
  // Does nothing here and in the special page; the experiment page locks
  // its splitter bars. No caller yet: the document's lock decides whether
  // it calls it.
  virtual void SetLocked(BOOL bLocked) {}

  void Serialize(CArchive& ar) override;

  // The page name (the toolkit's window name is another thing).
  const std::string& GetPageName() const { return m_strName; }
  void SetPageName(const std::string& name) { m_strName = name; }
  BOOL IsLocked() const { return m_bLocked; }
  int GetReserved() const { return m_nReserved; }

  // The window class name every page window gets.
  static constexpr const char* kPageClassName = "VantrelPage";

 protected:
  int m_nReserved = 1;
  std::string m_strName;
  BOOL m_bLocked = FALSE;
};
