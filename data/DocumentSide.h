// What the data model and the pages ask of the application and its
// document: the notice of a new column, the current record row (manual and
// triggered recording), whether names, types and groups may be edited, and
// the run state the pages' rules and windows weigh. The application
// installs itself as the provider (app/GlobalObjects.cpp), so data/ and
// pages/ reach it without including the roof of app/. The modified flag
// goes through base/ModifiedNotifier.h.
#pragma once
#include "platform/afx/WinTypes.h"

class CDataGroup;
class CDataItem;

// The application's run state.
enum { RUN_IDLE = 0, RUN_RECORDING = 1, RUN_REPLAYING = 2 };

class IDocumentSide {
 public:
  // A column was added to a data group: every page adds it to its windows.
  virtual void OnColumnAdded(CDataItem* item, INT_PTR hint) = 0;
  // The current record row; a change is passed on to the active page.
  virtual int GetCurRecord() const = 0;
  virtual void SetCurRecord(int row) = 0;
  // The document is unlocked and no recording runs.
  virtual BOOL IsDataEditable() const = 0;
  // RUN_IDLE, RUN_RECORDING or RUN_REPLAYING.
  virtual int GetRunState() const = 0;
  // Replay sets RUN_REPLAYING from its start (kept while paused) and
  // RUN_IDLE at its stop.
  virtual void SetRunState(int state) = 0;
  // A recording runs.
  virtual BOOL IsRecording() const = 0;
  // Replay: the open document's pages show `group` from its start (null:
  // their full data again) and take the rows after `oldLastRow` up to
  // `newLastRow` of it.
  virtual void SetReplayGroup(CDataGroup* group) = 0;
  virtual void ShowReplayRange(CDataGroup* group, long oldLastRow, long newLastRow) = 0;

 protected:
  ~IDocumentSide() = default;
};

// The provider, not owned; null removes it. GUI thread.
void SetDocumentSide(IDocumentSide* provider);
IDocumentSide* GetDocumentSide();

// What the data model and the pages' windows call. Without a provider: no
// notice, row 0 (a new row is not kept), nothing editable (as without a
// document), idle and no recording.
void NotifyColumnAdded(CDataItem* item, INT_PTR hint);
int GetCurRecordRow();
void SetCurRecordRow(int row);
int GetAppRunState();
BOOL IsAppRecording();

// Installs a provider for its lifetime and restores the previous one.
class CDocumentSideScope {
 public:
  explicit CDocumentSideScope(IDocumentSide* provider) : m_pPrevious(GetDocumentSide()) {
    SetDocumentSide(provider);
  }
  ~CDocumentSideScope() { SetDocumentSide(m_pPrevious); }
  CDocumentSideScope(const CDocumentSideScope&) = delete;
  CDocumentSideScope& operator=(const CDocumentSideScope&) = delete;

 private:
  IDocumentSide* m_pPrevious;
};
