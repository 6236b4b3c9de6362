#include "app/gui/ManagerNotices.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#ifdef GDK_WINDOWING_X11
namespace {

// Marks a top window that has been on the screen, so that a notice after
// it was hidden is told from the answers about a window not shown yet.
constexpr const char* kShownKey = "vantrel-manager-shown";

// The toolkit's top window behind an X window of the display, if any.
GtkWidget* TopWindowOf(GdkDisplay* display, Window xid, GdkWindow** gdk) {
  *gdk = gdk_x11_window_lookup_for_display(display, xid);
  if (*gdk == nullptr || gdk_window_get_window_type(*gdk) != GDK_WINDOW_TOPLEVEL) return nullptr;
  gpointer widget = nullptr;
  gdk_window_get_user_data(*gdk, &widget);
  return widget != nullptr && GTK_IS_WINDOW(widget) ? GTK_WIDGET(widget) : nullptr;
}

GdkFilterReturn FilterManagerNotice(GdkXEvent* native, GdkEvent*, gpointer data) {
  const XEvent* event = static_cast<const XEvent*>(native);
  auto* display = static_cast<GdkDisplay*>(data);
  GdkWindow* gdk = nullptr;
  switch (event->type) {
    case MapNotify:
      if (TopWindowOf(display, event->xmap.window, &gdk) != nullptr)
        g_object_set_data(G_OBJECT(gdk), kShownKey, GINT_TO_POINTER(1));
      return GDK_FILTER_CONTINUE;
    case ConfigureNotify: {
      // Only the manager's own notices (sent, not the server's).
      if (!event->xconfigure.send_event) return GDK_FILTER_CONTINUE;
      GtkWidget* widget = TopWindowOf(display, event->xconfigure.window, &gdk);
      return widget != nullptr && !gtk_widget_get_mapped(widget) ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
    }
    case PropertyNotify: {
      if (event->xproperty.state != PropertyNewValue ||
          event->xproperty.atom != gdk_x11_get_xatom_by_name_for_display(display, "_NET_FRAME_EXTENTS"))
        return GDK_FILTER_CONTINUE;
      GtkWidget* widget = TopWindowOf(display, event->xproperty.window, &gdk);
      const bool hidden = widget != nullptr && !gtk_widget_get_mapped(widget) &&
                          g_object_get_data(G_OBJECT(gdk), kShownKey) != nullptr;
      return hidden ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
    }
    default:
      return GDK_FILTER_CONTINUE;
  }
}

}  // namespace
#endif

void InstallManagerNoticeFilter() {
#ifdef GDK_WINDOWING_X11
  static bool installed = false;
  GdkDisplay* display = gdk_display_get_default();
  if (installed || display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  gdk_window_add_filter(nullptr, FilterManagerNotice, display);
  installed = true;
#endif
}

bool CanManagerMaximize() {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gdk_screen_get_default();
  if (screen != nullptr && GDK_IS_X11_SCREEN(screen))
    return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT")) !=
           FALSE;
#endif
  return true;
}
