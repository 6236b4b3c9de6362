// The screens program: makes every window and dialog of the program in a
// real frame, lets the event loop paint it and saves its picture as
// build/screens/<case>-<lang>.png, so a person can look at all of them at
// once. Run by tools/screens.sh (under Xvfb) and by CTest.
//
//   vantrel_screens --lang zh|en --out DIR [--case NAME]... [--verify]
//
// Capture: the window's widget tree is drawn by the toolkit into an
// off-screen image (DrawWidget of app/gui/WidgetPicture.h), native controls
// included; nothing is read back from the screen. A dialog's picture gets a strip
// with its title on top (there is no window manager to draw the caption).
// --verify reads every picture back and fails when one is missing or of a
// single colour.
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ScreenCase.h"
#include "app/gui/WidgetPicture.h"
#include "app/gui/ZubWxApp.h"
#include "data/DataGroup.h"
#include "data/DataManager.h"
#include "widgets/gui/GuiText.h"

std::vector<TScreenCase>& ScreenCases() {
  static std::vector<TScreenCase> cases;
  return cases;
}

CDataGroup* NewScreenGroup() {
  static std::vector<std::unique_ptr<CDataGroup>> groups;
  groups.push_back(std::make_unique<CDataGroup>());
  return groups.back().get();
}

namespace {

void RunLoop(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
}

gboolean NoteDrawn(GtkWidget*, cairo_t*, gpointer drawn) {
  *static_cast<bool*>(drawn) = true;
  return FALSE;
}

// Waits until the window is mapped and the toolkit has drawn it once (on a
// loaded machine the first layout can take longer than any fixed pause),
// then lets it go through a few more paints.
void Settle(wxWindow* win) {
  GtkWidget* widget = win->GetHandle();
  bool drawn = false;
  const gulong handler = g_signal_connect_after(widget, "draw", G_CALLBACK(NoteDrawn), &drawn);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((!gtk_widget_get_mapped(widget) || !drawn) && std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  g_signal_handler_disconnect(widget, handler);
  RunLoop(250);
}

// The dialog's picture below a caption strip with its title.
wxImage WithCaption(const wxImage& body, const wxString& title) {
  const int strip = 24;
  wxBitmap bitmap(body.GetWidth(), body.GetHeight() + strip, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(60, 90, 140)));
    dc.Clear();
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.DrawText(title, 6, (strip - dc.GetCharHeight()) / 2);
    dc.DrawBitmap(wxBitmap(body), 0, strip);
  }
  return bitmap.ConvertToImage();
}

bool IsBlank(const wxImage& image) {
  if (!image.IsOk() || image.GetWidth() < 2 || image.GetHeight() < 2) return true;
  const unsigned char* p = image.GetData();
  const size_t n = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
  for (size_t i = 1; i < n; ++i) {
    if (std::memcmp(p, p + 3 * i, 3) != 0) return false;
  }
  return true;
}

bool Picture(const TScreenCase& c, const std::filesystem::path& file) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(c.name));
  frame->SetPosition(wxPoint(0, 0));
  if (c.size.IsFullySpecified()) frame->SetClientSize(c.size);
  wxWindow* window = c.make(frame);
  if (window == nullptr) {
    std::fprintf(stderr, "%s: the case made no window\n", c.name.c_str());
    frame->Destroy();
    return false;
  }
  wxWindow* pictured = window->IsTopLevel() ? window : frame;
  frame->Show();
  if (pictured != frame) {
    pictured->Move(40, 40);
    pictured->Show();
  }
  Settle(pictured);
  if (c.prepare) {
    c.prepare(window);
    RunLoop(150);
  }
  wxImage image = DrawWidget(pictured);
  // A layout still pending makes the toolkit refuse to draw (the picture
  // comes back blank): give it time and draw again.
  for (int attempt = 0; attempt < 4 && IsBlank(image); ++attempt) {
    RunLoop(500);
    image = DrawWidget(pictured);
  }
  if (image.IsOk() && pictured != frame) {
    image = WithCaption(image, static_cast<wxTopLevelWindow*>(pictured)->GetTitle());
  }
  if (pictured != frame) pictured->Destroy();
  frame->Destroy();
  RunLoop(30);
  if (!image.IsOk() || !image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG)) {
    std::fprintf(stderr, "%s: no picture could be saved\n", file.string().c_str());
    return false;
  }
  std::printf("%s (%dx%d)\n", file.string().c_str(), image.GetWidth(), image.GetHeight());
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: vantrel_screens --lang zh|en --out DIR [--case NAME]... [--verify]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lang = "zh";
  std::filesystem::path out = "screens";
  std::set<std::string> only;
  bool verify = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--lang" && i + 1 < argc) {
      lang = argv[++i];
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--case" && i + 1 < argc) {
      only.insert(argv[++i]);
    } else if (a == "--verify") {
      verify = true;
    } else {
      return Usage();
    }
  }
  if (lang != "zh" && lang != "en") return Usage();

  std::string why;
  if (!StartGuiText(lang == "en", &why)) {
    std::fprintf(stderr, "vantrel_screens: %s\n", why.c_str());
    return 1;
  }
  auto* app = new CZubWxApp;
  wxApp::SetInstance(app);
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) {
    std::fprintf(stderr,
                 "vantrel_screens: the window toolkit could not start (no display?); "
                 "run it under xvfb-run -a -s \"-screen 0 1280x1024x24\"\n");
    return 1;
  }
  // The program's own start of the window side (locale, strings, message
  // dialogs), without the main window.
  app->StartWindowSide(lang == "en");
  // A failed toolkit check is reported and fails the run; a dialog would
  // wait for a person who is not there.
  static int asserts = 0;
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    std::fprintf(stderr, "toolkit check failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    ++asserts;
  });

  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  int failed = 0;
  std::vector<std::filesystem::path> made;
  for (const TScreenCase& c : ScreenCases()) {
    if (!only.empty() && only.count(c.name) == 0) continue;
    const std::filesystem::path file = out / (c.name + "-" + lang + ".png");
    std::filesystem::remove(file, ec);
    if (!Picture(c, file)) ++failed;
    made.push_back(file);
  }
  for (const std::string& name : only) {
    bool known = false;
    for (const TScreenCase& c : ScreenCases()) known = known || c.name == name;
    if (!known) {
      std::fprintf(stderr, "no case named %s\n", name.c_str());
      ++failed;
    }
  }
  if (verify) {
    for (const auto& file : made) {
      wxImage image;
      if (!std::filesystem::exists(file) ||
          !image.LoadFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG)) {
        std::fprintf(stderr, "missing picture: %s\n", file.string().c_str());
        ++failed;
      } else if (IsBlank(image)) {
        std::fprintf(stderr, "blank picture: %s\n", file.string().c_str());
        ++failed;
      }
    }
  }
  app->EndWindowSide();
  wxEntryCleanup();
  // As the program's shut-down does: the data go before the global objects,
  // since a formula column frees its pool blocks and the pool's lock is
  // destroyed before the data manager.
  theDataManager.RemoveAll();
  return failed == 0 && asserts == 0 ? 0 : 1;
}
