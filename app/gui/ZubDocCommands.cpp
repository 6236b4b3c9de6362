// The document's own commands: pages, lock and properties, experiment
// configuration, acquisition, zeroing and calibration, collected data,
// replay and report, with their update rules (app/DocCommandRules.h).
#include "acquisition/CollectManager.h"
#include "app/DocCommandRules.h"
#include "app/gui/ZubDoc.h"

namespace {

// The commands handled so far: starting, stopping and marking a record.
// The others go on along the route and stay disabled when no one has them.
bool IsHandledDocCommand(UINT id) { return id == ID_ACQ_START || id == ID_ACQ_STOP || id == ID_ACQ_RECORD; }

// The run state the acquisition rules look at.
TDocCommandState RunCommandState() {
  TDocCommandState state;
  FillRunCommandState(&state);
  return state;
}

}  // namespace

BOOL CZubDoc::OnDocumentCommand(UINT id) {
  switch (id) {
    case ID_ACQ_START: theCollectManager.StartCollect(); return TRUE;
    case ID_ACQ_STOP: theCollectManager.StopCollect(0); return TRUE;
    case ID_ACQ_RECORD: theCollectManager.RequestRecord(); return TRUE;
    default: return FALSE;
  }
}

BOOL CZubDoc::OnUpdateDocumentCommand(UINT id, TCommandState* state) {
  if (!IsHandledDocCommand(id)) return FALSE;
  return GetDocCommandUpdate(id, RunCommandState(), state);
}
