// The page view over its frame with a page of all three kinds, and its print
// previews of a chart and of the page's snapshot standing in its place.
#include "ScreenCase.h"
#include "ScreenPage.h"
#include "app/ViewRules.h"
#include "app/gui/ZubView.h"
#include "pages/LabWndRules.h"
#include "app/gui/DocumentClasses.h"

namespace {

CZubView* MakeView(wxFrame* frame, int meters, int grids, int charts) {
  RegisterWindowClasses();
  auto* view = new CZubView;
  view->CreateView(frame, wxID_ANY, wxRect(wxPoint(0, 0), frame->GetClientSize()));
  view->OnInitialUpdate();
  FillScreenPage(&view->GetPage(), meters, grids, charts);
  return view;
}

const CScreenCaseRegistrar g_viewPage("view-page", wxSize(1000, 680), [](wxFrame* frame) -> wxWindow* {
  MakeView(frame, 1, 1, 2);
  return frame;
});

// The previews start once the page has been laid out and drawn.
const CScreenCaseRegistrar g_previewChart(
    "preview-chart", wxSize(900, 680),
    [](wxFrame* frame) -> wxWindow* {
      MakeView(frame, 0, 0, 1);
      return frame;
    },
    [](wxWindow* frame) {
      for (wxWindow* child : frame->GetChildren())
        if (auto* view = dynamic_cast<CZubView*>(child)) view->OnCommand(ID_FRAME_PREVIEWCHART);
    });

const CScreenCaseRegistrar g_previewSnapshot(
    "preview-snapshot", wxSize(900, 680),
    [](wxFrame* frame) -> wxWindow* {
      MakeView(frame, 1, 1, 1);
      return frame;
    },
    [](wxWindow* frame) {
      for (wxWindow* child : frame->GetChildren())
        if (auto* view = dynamic_cast<CZubView*>(child)) view->OnCommand(ID_PREVIEW_PAGE);
    });

}  // namespace
