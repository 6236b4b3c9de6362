// The shell's widgets: image buttons, the template file list, the selection
// marker.
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ScreenCase.h"
#include "base/StringIds.h"
#include "widgets/SelectedFlag.h"
#include "widgets/gui/FileListCtrl.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/ImageButton.h"

namespace {

// Icons follow the loop index: i = 1 gives id 1106 with icon 353, and that middle button is put in
// its hovered look by SetHover, as no pointer is over it.
wxWindow* MakeButtons(wxFrame* frame) {
  auto* panel = new wxPanel(frame);
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  const int icons[] = {354, 353, 352};
  for (int i = 0; i < 3; ++i) {
    auto* b = new CImageButton(panel, 1105 + i, wxEmptyString, wxDefaultPosition, wxSize(40, 40));
    b->SetIcon(icons[i]);
    if (i == 1) b->SetHover(true);
    sizer->Add(b, 0, wxALL, 6);
  }
  auto* text = new CImageButton(panel, wxID_ANY, WxStr(IDS_ABOUT_COPY), wxDefaultPosition, wxSize(170, 40));
  text->SetIcon(354);
  text->SetHover(true);
  sizer->Add(text, 0, wxALL, 6);
  // Disabled after its icon is set, to show the greyed look beside the plain and hovered ones.
  auto* off = new CImageButton(panel, wxID_ANY, WxStr(IDS_BUTTON_CANCEL), wxDefaultPosition, wxSize(110, 40));
  off->SetIcon(352);
  off->Disable();
  sizer->Add(off, 0, wxALL, 6);
  panel->SetSizer(sizer);
  return panel;
}

const CScreenCaseRegistrar g_buttons("image-buttons", wxSize(470, 60), &MakeButtons);

// Creates the folder if it is absent and rewrites the four files on each call. Opening an ofstream
// truncates, so a second call leaves the same sizes rather than longer files, and both list cases
// can call it.
std::string TemplateFolder() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "vantrel-screens-templates";
  fs::create_directories(dir);
  // The sizes differ widely (800, 3000 and 20480 bytes) to exercise the size text, and notes.txt
  // is the one name without the "kavo" extension handed to Fill.
  const struct { const char* name; std::size_t size; } files[] = {
      {"自由落体.kavo", 3000}, {"单摆周期.kavo", 800}, {"Ohm's law.kavo", 20480}, {"notes.txt", 10}};
  for (const auto& f : files) {
    std::ofstream out(dir / f.name, std::ios::binary);
    out << std::string(f.size, 'x');
  }
  return dir.string();
}

const CScreenCaseRegistrar g_fileListDetails("file-list-details", wxSize(660, 160), [](wxFrame* frame) -> wxWindow* {
  auto* list = new CFileListCtrl(frame, 1059, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
  list->Init();
  list->Fill(TemplateFolder(), "kavo");
  return list;
});

const CScreenCaseRegistrar g_fileListIcons("file-list-icons", wxSize(400, 120), [](wxFrame* frame) -> wxWindow* {
  auto* list = new CFileListCtrl(frame, 1059);
  list->Init();
  list->Fill(TemplateFolder(), "kavo");
  return list;
});

// The two windows are told apart by creation order alone, which the selected-flag case relies on.
// Layout() places them at once instead of at the next size event.
wxWindow* MakeFlag(wxFrame* frame) {
  auto* panel = new wxPanel(frame);
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  for (int selected = 0; selected < 2; ++selected) {
    auto* window = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(120, 60), wxBORDER_SIMPLE);
    window->SetBackgroundColour(*wxWHITE);
    sizer->Add(window, 0, wxALL, 8);
  }
  panel->SetSizer(sizer);
  panel->Layout();
  return panel;
}

// One marker object shows in one window at a time: the case shows it in the
// second window (selected) and a second object in the first.
CSelectedFlag g_otherFlag;
const CScreenCaseRegistrar g_flag(
    "selected-flag", wxSize(280, 80), &MakeFlag, [](wxWindow* panel) {
      // Index 0 is the left window and 1 the right; MakeFlag must keep adding both directly to the
      // panel.
      wxWindowList& children = panel->GetChildren();
      g_otherFlag.ShowIn(children[0], FALSE);
      theSelectedFlag.ShowIn(children[1], TRUE);
    });

}  // namespace
