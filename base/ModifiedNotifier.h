// Lets any persistent object mark the open experiment document as changed
// without knowing the document: it goes through the installed modified
// target (the application installs one that reaches its active document),
// and does nothing while none is installed.
#pragma once
#include "platform/afx/WinTypes.h"

// What the notifier reaches: the open document's modified flag.
class IModifiedTarget {
 public:
  virtual void SetDocumentModified(BOOL bModified) = 0;
  virtual BOOL IsDocumentModified() const = 0;

 protected:
  ~IModifiedTarget() = default;
};

// The target, not owned; null removes it. GUI thread.
void SetModifiedTarget(IModifiedTarget* target);
IModifiedTarget* GetModifiedTarget();

class CModifiedNotifier {
 public:
  CModifiedNotifier() = default;
  virtual ~CModifiedNotifier() = default;

  // Sets the open document's modified flag; nothing without a target.
  virtual void SetModifiedFlag(BOOL bModified = TRUE);
  // The open document's modified state; FALSE without a target.
  virtual BOOL IsModified();
};

// What the program changes by itself (the columns of sensors it identifies
// on its own): a document without unsaved changes before has none after,
// so nothing asks to save work the user never did; one with changes keeps
// them. GUI thread.
class CSelfChangeScope {
 public:
  CSelfChangeScope() : m_bWasModified(CModifiedNotifier().IsModified()) {}
  ~CSelfChangeScope() {
    if (!m_bWasModified) CModifiedNotifier().SetModifiedFlag(FALSE);
  }
  CSelfChangeScope(const CSelfChangeScope&) = delete;
  CSelfChangeScope& operator=(const CSelfChangeScope&) = delete;

 private:
  BOOL m_bWasModified;
};
