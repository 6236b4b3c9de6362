/*
 * Forwards the modified flag through one shared target pointer, so CModifiedNotifier holds no
 * state and a temporary, as in CSelfChangeScope, works equally well.
 */
#include "base/ModifiedNotifier.h"

namespace {
IModifiedTarget* g_modifiedTarget = nullptr;
}  // namespace

void SetModifiedTarget(IModifiedTarget* target) { g_modifiedTarget = target; }
IModifiedTarget* GetModifiedTarget() { return g_modifiedTarget; }

void CModifiedNotifier::SetModifiedFlag(BOOL bModified) {
  if (g_modifiedTarget != nullptr) g_modifiedTarget->SetDocumentModified(bModified);
}

BOOL CModifiedNotifier::IsModified() {
  return g_modifiedTarget != nullptr && g_modifiedTarget->IsDocumentModified();
}
