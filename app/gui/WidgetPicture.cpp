/*
 * Draws a laid-out widget into a memory surface of 32-bit pixels, then repacks the rows as the
 * three-byte RGB data of a wxImage.
 */
#include "app/gui/WidgetPicture.h"

#include <gtk/gtk.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <cstdint>

wxImage DrawWidget(wxWindow* win) {
  GtkWidget* widget = win->GetHandle();
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  // A widget that has had no layout yet reports 1 x 1, so that counts as no size.
  if (width <= 1 || height <= 1) return wxImage();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  cairo_set_source_rgb(cr, face.Red() / 255.0, face.Green() / 255.0, face.Blue() / 255.0);
  cairo_paint(cr);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  // Pending drawing must reach the pixel memory before it is read directly.
  cairo_surface_flush(surface);
  wxImage image(width, height);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* out = image.GetData();
  for (int y = 0; y < height; ++y) {
    // Rows start a stride apart, which cairo chooses, so the row address must not be derived from
    // the width.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      // Red sits in bits 16 to 23: 0x00FF8000 gives 255, 128, 0.
      const uint32_t p = row[x];
      *out++ = static_cast<unsigned char>((p >> 16) & 0xFF);
      *out++ = static_cast<unsigned char>((p >> 8) & 0xFF);
      *out++ = static_cast<unsigned char>(p & 0xFF);
    }
  }
  cairo_surface_destroy(surface);
  return image;
}
