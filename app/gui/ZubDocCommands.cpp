// The document's own commands: pages, lock and properties, experiment
// configuration, acquisition, zeroing and calibration, collected data,
// replay and report, with their update rules (app/DocCommandRules.h).
#include "app/gui/ZubDoc.h"

// None of them is handled here yet: the route goes on to the frame and the
// application, and a command no one handles stays disabled.
BOOL CZubDoc::OnDocumentCommand(UINT) { return FALSE; }

BOOL CZubDoc::OnUpdateDocumentCommand(UINT, TCommandState*) { return FALSE; }
