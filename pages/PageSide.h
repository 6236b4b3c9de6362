// What the display windows and the page dialogs ask of the application
// beyond the run state of data/DocumentSide.h: the common enable test, the
// document's lock, the current record row set from a window, and the
// active document's add-column command. The application installs itself as
// the provider (app/GlobalObjects.cpp), so the windows of pages/ reach it
// without including the roof of app/.
#pragma once
#include "platform/afx/WinTypes.h"

class CLabWnd;

class IPageSide {
 public:
  // No recording, no replay (also paused) and the sampling mode is not the
  // special experiments' one.
  virtual BOOL IsIdle() const = 0;
  // The active document is unlocked; FALSE without main window or document.
  virtual BOOL IsDocUnlocked() const = 0;
  // The current record row, chosen in `sender`: the active page passes a
  // change on to its windows.
  virtual void SetCurRecord(int row, CLabWnd* sender) = 0;
  // The active document's add-column command (nothing without one).
  virtual void AddColumnCommand() = 0;

 protected:
  ~IPageSide() = default;
};

// The provider, not owned; null removes it. GUI thread.
void SetPageSide(IPageSide* provider);
IPageSide* GetPageSide();

// What the windows call. Without a provider: idle, the document locked
// (as without a document), the row and the command go nowhere.
BOOL IsAppIdle();
BOOL IsAppDocUnlocked();
void SetCurRecordFrom(int row, CLabWnd* sender);
void RunAddColumnCommand();

// Installs a provider for its lifetime and restores the previous one.
class CPageSideScope {
 public:
  explicit CPageSideScope(IPageSide* provider) : m_pPrevious(GetPageSide()) { SetPageSide(provider); }
  ~CPageSideScope() { SetPageSide(m_pPrevious); }
  CPageSideScope(const CPageSideScope&) = delete;
  CPageSideScope& operator=(const CPageSideScope&) = delete;

 private:
  IPageSide* m_pPrevious;
};
