// One picture of the screens program: a window or dialog made in a real
// frame, shown at the size it opens with and saved as PNG.
//
// Each area adds its own file <Area>Screens.cpp with one registrar object
// per case, so no shared table is edited:
//
//   static CScreenCaseRegistrar g_about("about", wxSize(400, 300),
//       [](wxFrame* frame) -> wxWindow* { return new CAboutDlg(frame); });
//
// The function builds the window in `frame` (the frame's client area has the
// case's size) and returns what is to be pictured: a control inside the
// frame pictures the frame; a dialog made with the frame as parent pictures
// the dialog at its own size. The program shows the window (modeless for a
// dialog), lets the event loop paint and destroys both afterwards.
#pragma once
#include <wx/frame.h>
#include <wx/gdicmn.h>

#include <functional>
#include <string>
#include <vector>

struct TScreenCase {
  std::string name;  // file name part: build/screens/<name>-<lang>.png
  wxSize size;       // client size of the frame
  std::function<wxWindow*(wxFrame* frame)> make;
  // Runs after the window was painted once and before it is pictured
  // (typing into a field, dropping a list open); may be empty.
  std::function<void(wxWindow* window)> prepare;
};

// Every case of the program, in registration order.
std::vector<TScreenCase>& ScreenCases();

class CDataGroup;

// A new, empty data group for a case's window. The group outlives the
// window (each frame goes after its picture) and is freed at the program's
// end, before the global objects the columns need (the memory pool and its
// lock) are gone.
CDataGroup* NewScreenGroup();

class CScreenCaseRegistrar {
 public:
  CScreenCaseRegistrar(const char* name, wxSize size, std::function<wxWindow*(wxFrame*)> make,
                       std::function<void(wxWindow*)> prepare = {}) {
    ScreenCases().push_back({name, size, std::move(make), std::move(prepare)});
  }
};
