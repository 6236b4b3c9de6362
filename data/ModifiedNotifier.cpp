/*
 * Each call asks theApp for the active document again, so no pointer outlives a closed document
 * here.
 */
#include "data/ModifiedNotifier.h"

#include "app/ZubApp.h"

void CModifiedNotifier::SetModifiedFlag(BOOL bModified) {
  if (IDocumentState* doc = theApp.GetActiveDocument()) doc->SetModifiedFlag(bModified);
}

BOOL CModifiedNotifier::IsModified() {
  IDocumentState* doc = theApp.GetActiveDocument();
  return doc != nullptr && doc->IsModified();
}
