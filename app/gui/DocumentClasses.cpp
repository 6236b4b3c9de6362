/*
 * Fills the runtime class table through two group calls and one single class, CZubView.
 */
#include "app/gui/DocumentClasses.h"

#include "app/GlobalObjects.h"
#include "app/gui/ZubView.h"
#include "pages/gui/WindowClasses.h"
#include "platform/afx/Object.h"

void RegisterWindowClasses() {
  RegisterSerialClasses();
  RegisterDisplayWindowClasses();
  RegisterRuntimeClass(RUNTIME_CLASS(CZubView));
}
