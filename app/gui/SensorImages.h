// The toolkit side of `g_sensorImageList`: one 48 x 48 picture per sensor
// type code (white shown transparent), decoded once from the sensor-type
// table's picture paths on first use; a code without a picture has an
// empty bitmap, so no later code shows a wrong one.
#pragma once
#include <wx/bitmap.h>

#include <vector>

#include "app/SensorImageList.h"

class CSensorImages : public ISensorImageSet {
 public:
  static constexpr int kSize = 48;
  // Decodes the pictures of the table's types.
  CSensorImages();
  // The picture of a type code; an invalid bitmap when it has none.
  const wxBitmap& Get(int type) const;
  int GetCount() const { return static_cast<int>(m_bitmaps.size()); }

 private:
  std::vector<wxBitmap> m_bitmaps;
};

// The set held by g_sensorImageList, made on first use.
const CSensorImages& GetSensorImages();
