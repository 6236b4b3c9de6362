/*
 * Loads the sensor pictures once, at one size, into a list indexed by sensor code; a code without
 * a usable picture gives an empty bitmap.
 */
#include "app/gui/SensorImages.h"

#include <wx/image.h>
#include <wx/log.h>

#include <memory>

#include "acquisition/SensorInfoTable.h"
#include "widgets/gui/GuiText.h"

CSensorImages::CSensorImages() {
  const std::vector<std::string> paths = ListSensorPicturePaths(theSensorInfoTable);
  // Sized before loading, so a skipped picture does not shift the codes after it.
  m_bitmaps.resize(paths.size());
  wxLogNull quiet;  // an unreadable picture leaves its place empty
  for (std::size_t code = 0; code < paths.size(); ++code) {
    if (paths[code].empty()) continue;
    wxImage image;
    if (!image.LoadFile(ToWx(paths[code]), wxBITMAP_TYPE_BMP)) continue;
    if (image.GetWidth() != kSize || image.GetHeight() != kSize)
      image.Rescale(kSize, kSize, wxIMAGE_QUALITY_HIGH);
    // White pixels become transparent.
    image.SetMaskColour(255, 255, 255);
    m_bitmaps[code] = wxBitmap(image);
  }
}

const wxBitmap& CSensorImages::Get(int type) const {
  static const wxBitmap kNone;
  if (type < 0 || type >= GetCount()) return kNone;
  return m_bitmaps[static_cast<std::size_t>(type)];
}

const CSensorImages& GetSensorImages() {
  // Made at the first request, as bitmaps need the running toolkit. The cast below relies on the
  // list holding a CSensorImages.
  if (g_sensorImageList.Get() == nullptr) g_sensorImageList.Set(std::make_unique<CSensorImages>());
  return *static_cast<const CSensorImages*>(g_sensorImageList.Get());
}
