// What the display's window manager did with the program's top windows,
// for the window tests that run under one (suites named "...WmTest", which
// CTest runs in a display with openbox: tools/with-display.sh --wm):
// whether a manager runs, the stacking order it keeps (the root window's
// _NET_CLIENT_LIST_STACKING, bottom first; without a manager the order of
// the root window's children), a window's place in it, the properties the
// manager sets on a window and where the window is on the screen.
#pragma once
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/gdicmn.h>
#include <wx/window.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace wxtest {

inline Display* TestXDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

// The window values of a root window property of type WINDOW; nothing when
// the root window has none.
inline std::vector<Window> RootWindowList(const char* property) {
  std::vector<Window> windows;
  Display* display = TestXDisplay();
  if (display == nullptr) return windows;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(display, property, False);
  if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 4096, False, XA_WINDOW, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_WINDOW && format == 32) {
      const auto* values = reinterpret_cast<const unsigned long*>(data);  // format 32 is long in memory
      windows.assign(values, values + count);
    }
    XFree(data);
  }
  return windows;
}

// A window manager names its check window on the root window.
inline bool HasWindowManager() { return !RootWindowList("_NET_SUPPORTING_WM_CHECK").empty(); }

// The top windows bottom first.
inline std::vector<Window> StackingOrder() {
  if (HasWindowManager()) return RootWindowList("_NET_CLIENT_LIST_STACKING");
  std::vector<Window> windows;
  Display* display = TestXDisplay();
  if (display == nullptr) return windows;
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0 && children != nullptr) {
    windows.assign(children, children + count);
    XFree(children);
  }
  return windows;
}

// The X window of a top window (None before it is realised).
inline Window XWindowOf(wxWindow* window) {
  GtkWidget* widget = window != nullptr ? window->GetHandle() : nullptr;
  GdkWindow* gdk = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  return gdk != nullptr && GDK_IS_X11_WINDOW(gdk) ? GDK_WINDOW_XID(gdk) : None;
}

// The CARDINAL values of a window's property (the manager's
// _NET_FRAME_EXTENTS: left, right, top, bottom); nothing when it has none.
inline std::vector<long> WindowCardinals(wxWindow* window, const char* property) {
  std::vector<long> values;
  Display* display = TestXDisplay();
  const Window id = XWindowOf(window);
  if (display == nullptr || id == None) return values;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(display, property, False);
  if (XGetWindowProperty(display, id, atom, 0, 64, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32) {
      const auto* cardinals = reinterpret_cast<const long*>(data);  // format 32 is long in memory
      values.assign(cardinals, cardinals + count);
    }
    XFree(data);
  }
  return values;
}

// Where a top window is on the screen with the manager's frame around it,
// as the server has it (not as the toolkit reckons it).
inline wxRect ScreenFrameRect(wxWindow* window) {
  GtkWidget* widget = window != nullptr ? window->GetHandle() : nullptr;
  GdkWindow* gdk = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  if (gdk == nullptr) return wxRect();
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  return wxRect(frame.x, frame.y, frame.width, frame.height);
}

// The window's place in the stacking order, from 0 at the bottom; -1 while
// the manager does not list it.
inline int StackIndex(wxWindow* window) {
  const Window id = XWindowOf(window);
  const std::vector<Window> order = StackingOrder();
  const auto it = std::find(order.begin(), order.end(), id);
  return id == None || it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

}  // namespace wxtest

// Xlib's names that clash with ordinary words of the code after it.
#undef Above
#undef Below
#undef Bool
#undef Status
#undef True
#undef False
#undef None
#undef Success

// In a "...WmTest" suite's SetUp: skips without a window manager (run the
// program under tools/with-display.sh --wm).
#define SKIP_WITHOUT_WINDOW_MANAGER()                                                       \
  do {                                                                                      \
    if (!::wxtest::HasWindowManager())                                                      \
      GTEST_SKIP() << "needs a window manager in the display (tools/with-display.sh --wm)"; \
  } while (0)
