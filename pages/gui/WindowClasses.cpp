/*
 * Hands the runtime class records of the display windows and pages to RegisterRuntimeClass in one
 * pass, keeping no state of its own.
 */
#include "pages/gui/WindowClasses.h"

#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabMeter.h"
#include "pages/gui/LabPage.h"
#include "pages/gui/LabWnd.h"
#include "platform/afx/Object.h"

void RegisterDisplayWindowClasses() {
  RegisterRuntimeClass(RUNTIME_CLASS(CLabChart));
  RegisterRuntimeClass(RUNTIME_CLASS(CLabGrid));
  RegisterRuntimeClass(RUNTIME_CLASS(CLabMeter));
  RegisterRuntimeClass(RUNTIME_CLASS(CLabPage));
  RegisterRuntimeClass(RUNTIME_CLASS(CLabWnd));
  RegisterRuntimeClass(RUNTIME_CLASS(CPage));
}
