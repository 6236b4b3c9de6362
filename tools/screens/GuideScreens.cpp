// The experiment guide window with a small guide of its language, in the
// HTML window (a web view is drawn by its own engine, not into the picture).
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "ScreenCase.h"
#include "app/base/StringTable.h"
#include "app/gui/DlgHelp.h"

namespace {

std::string SampleGuide() {
  const bool english = IsInterfaceEnglish();
  const std::string title = english ? "Free fall" : "自由落体";
  const std::string steps = english
      ? "<p>Aim: measure the acceleration of a falling body with the photogate.</p>"
        "<ol><li>Fix the photogate on the stand and connect it to the collector.</li>"
        "<li>Drop the grid plate through the gate.</li><li>Read the speed-time chart and fit a line.</li></ol>"
      : "<p>实验目的：用光电门测量自由落体的加速度。</p>"
        "<ol><li>把光电门固定在铁架台上，接到采集器。</li><li>让栅格片从光电门中自由下落。</li>"
        "<li>在速度-时间图上拟合直线，读出加速度。</li></ol>";
  return "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"; type=\"text/html\"\r\n\r\n"
         "--b\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body>"
         "<h2>" + title + "</h2>" + steps + "</body></html>\r\n--b--\r\n";
}

const CScreenCaseRegistrar g_guide("guide", wxSize(900, 600), [](wxFrame* frame) -> wxWindow* {
  CDlgHelp::ForceHtmlWindow(true);
  auto* guide = new CDlgHelp(frame);
  CDlgHelp::ForceHtmlWindow(false);
  std::string path = std::string(P_tmpdir) + "/vantrel-guide-screen-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd >= 0) {
    const std::string bytes = SampleGuide();
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (written) guide->Navigate(path);
    ::unlink(path.c_str());
  }
  guide->SetSize(CDlgHelp::kWidth, 600);
  return guide;
});

}  // namespace
