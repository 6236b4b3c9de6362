// The desktop as the experiment report needs it (app/WordReport.h): the
// picture on the clipboard, read in process and encoded as PNG, and the
// desktop's default application for the report.
#pragma once
#include <string>

#include "app/WordReport.h"

class CReportDesktop : public IReportDesktop {
 public:
  std::string GetClipboardPicture() override;
  // The desktop's launcher (base/DesktopLauncher.h): the application the
  // desktop names for the file's type.
  BOOL OpenWithDefaultApplication(const std::string& path) override;
};

// The PNG bytes of a bitmap; empty when it cannot be encoded.
std::string EncodePng(const class wxBitmap& bitmap);
