// Lets any persistent object mark the open experiment document as changed
// without knowing the document: it goes through the application's active
// document (theApp), and does nothing while there is none.
#pragma once
#include "platform/afx/WinTypes.h"

class CModifiedNotifier {
 public:
  CModifiedNotifier() = default;
  virtual ~CModifiedNotifier() = default;

  // Sets the active document's modified flag; nothing without a document.
  virtual void SetModifiedFlag(BOOL bModified = TRUE);
  // The active document's modified state; FALSE without a document.
  virtual BOOL IsModified();
};
