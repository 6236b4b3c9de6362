// Drawing helpers and small controls of the pages: colour box, grey bar,
// cursor graph.
#include <wx/sizer.h>

#include <cmath>
#include <memory>

#include "ScreenCase.h"
#include "base/ColorNames.h"
#include "pages/gui/CtrlGraph.h"
#include "pages/gui/CtrlGrayBar.h"
#include "widgets/gui/ColorComboBox.h"

namespace {

// Pictures three small controls, each built alone in the frame. Pattern() supplies the same 512
// brightness samples to the grey bar and to the cursor graph, as raw bytes for the one and as
// numbered points for the other. The graph's owner object is kept in g_graph, because its prepare
// step works on that object and not on the window it is handed.
const CScreenCaseRegistrar g_colorCombo("color-combo", wxSize(220, 60), [](wxFrame* frame) -> wxWindow* {
  TranslateColorNames();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* combo = new CColorComboBox(frame, wxID_ANY, g_colorNamesEx);
  combo->SelectColor(g_colorNamesEx[3].color);
  sizer->Add(combo, 0, wxEXPAND | wxALL, 12);
  frame->SetSizer(sizer);
  return combo;
});

// A double-slit pattern: bright fringes under a broad envelope.
void Pattern(BYTE* samples) {
  for (int i = 0; i < 512; ++i) {
    const double u = (i - 256) / 60.0;
    // The centre sample, i = 256, gives u = 0, where sin(u) / u would be 0/0; its limit 1 is used.
    // Both factors stay within 0 to 1, so the product never exceeds 255 and fits a BYTE.
    const double envelope = u == 0 ? 1 : std::pow(std::sin(u) / u, 2);
    samples[i] = static_cast<BYTE>(255 * envelope * std::pow(std::cos((i - 256) / 9.0), 2));
  }
}

wxWindow* MakeGrayBar(wxFrame* frame, int zoom) {
  auto* bar = new CCtrlGrayBar(frame, wxID_ANY, wxPoint(0, 0), wxSize(512, 40));
  BYTE samples[512];
  Pattern(samples);
  bar->SetData(samples);
  bar->SetZoom(zoom);
  return bar;
}

const CScreenCaseRegistrar g_grayBar1("gray-bar-zoom1", wxSize(512, 40),
                                      [](wxFrame* f) { return MakeGrayBar(f, 1); });
const CScreenCaseRegistrar g_grayBar2("gray-bar-zoom2", wxSize(512, 40),
                                      [](wxFrame* f) { return MakeGrayBar(f, 2); });

// At file scope because the make and prepare functions capture nothing and share the graph through
// it.
std::unique_ptr<CCtrlGraph> g_graph;
const CScreenCaseRegistrar g_ctrlGraph(
    "ctrl-graph", wxSize(520, 300),
    [](wxFrame* frame) -> wxWindow* {
      g_graph = std::make_unique<CCtrlGraph>();
      g_graph->Create("graph", 0, wxRect(0, 0, 520, 300), frame, 0);
      CChartData& data = g_graph->GetSeriesGroup(1)->Data();
      data.SetCapacity(1, 512);
      BYTE samples[512];
      Pattern(samples);
      // Series and points count from 1, the samples from 0: point 1 is samples[0] at x = 0, point
      // 512 is samples[511] at x = 5.11, the end of the x range.
      for (LONG i = 1; i <= 512; ++i) {
        data.SetXValue(1, i, (i - 1) * 0.01);
        data.SetYValue(1, i, samples[i - 1]);
      }
      data.SetPointCount(1, 512);
      g_graph->SetXRange(0, 5.11);
      // A little above 255, so the central peak does not touch the upper edge.
      g_graph->SetYRange(0, 260);
      g_graph->SetSeriesStyle(1, CHART_MARK_NONE);
      return g_graph->GetControl();
    },
    [](wxWindow*) { g_graph->MoveCursors(1.5, 3.25); });

}  // namespace
