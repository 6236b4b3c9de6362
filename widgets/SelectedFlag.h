// The small marker in the top-left corner of the selected display window:
// bitmap 316 for a selected window, 315 otherwise (11 × 9 pixels). One
// object, theSelectedFlag, moves from window to window. The object is
// window-free so that it stands among the global objects; its window and
// bitmaps are made by the window code (widgets/gui/SelectedFlag.cpp) and
// released with the object.
#pragma once
#include "platform/afx/WinTypes.h"

class wxWindow;

class CSelectedFlag {
 public:
  enum { IDB_UNSELECTED = 315, IDB_SELECTED = 316, IDC_FLAG = 0xFFFF };

  CSelectedFlag() = default;
  ~CSelectedFlag();
  CSelectedFlag(const CSelectedFlag&) = delete;
  CSelectedFlag& operator=(const CSelectedFlag&) = delete;

  // Makes the marker's window under `mainWindow` (loading the bitmaps the
  // first time): at (3, 3) to (14, 12), hidden until ShowIn, disabled so it
  // never takes clicks.
  BOOL Create(wxWindow* mainWindow);
  // Shows the marker in `window` (its new parent) at (3, 3) with bitmap 316
  // when `selected`, else 315; makes the marker's window first when there
  // is none. Nothing for a window not yet made.
  void ShowIn(wxWindow* window, BOOL selected);

  // The marker's window (null while there is none) and whether it shows the
  // selected bitmap.
  wxWindow* GetWindow() const;
  BOOL IsShowingSelected() const;

  struct TParts;  // the window and bitmaps, defined by the window code

 private:
  TParts* m_pParts = nullptr;
  void (*m_pfnRelease)(TParts*) = nullptr;
};

extern CSelectedFlag theSelectedFlag;
