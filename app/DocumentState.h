// The active experiment document as the application services see it. The
// document (window code, app/gui/) implements it; tests stand in their own
// (tests/support/AppStandIns.h). Every operation is the document's to
// carry out: there are no defaults. Window-free.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class CDataGroup;
class CDataItem;

class IDocumentState {
 public:
  virtual ~IDocumentState() = default;
  virtual void SetModifiedFlag(BOOL bModified) = 0;
  virtual BOOL IsModified() = 0;
  // A column was added to a data group: every page adds it to its windows.
  virtual void OnColumnAdded(CDataItem* item, INT_PTR hint) = 0;
  // The unlocked flag (page and configuration edits).
  virtual BOOL IsUnlocked() = 0;
  // Recording starts: the sampled data is cleared (asking first in manual
  // mode) and every page is told.
  virtual void OnStartCollect() = 0;
  // Every page drops its windows that show nothing any more.
  virtual void RemoveEmptyWindows() = 0;
  // The new-file step: offers to save a modified document, empties it and
  // starts a new one. FALSE when the user cancelled or it failed.
  virtual BOOL NewDocument() = 0;
  // An experiment from the template file.
  virtual void OpenTemplate(const std::string& path) = 0;
  // The document's add-column command (a table's "增加数据列").
  virtual void AddColumnCommand() = 0;
  // Replay: every page's windows fall back to the start of `group` (null:
  // the replay ended, they show their full data again), and take the rows
  // after `oldLastRow` up to `newLastRow` of it.
  virtual void SetReplayGroup(CDataGroup* group) = 0;
  virtual void ShowReplayRange(CDataGroup* group, long oldLastRow, long newLastRow) = 0;
};
