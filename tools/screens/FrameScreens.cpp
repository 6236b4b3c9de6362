// The main window's bars around a page view: menu bar, the two toolbars
// side by side with their captions, the status bar; the customise dialog.
// The frame is one of its own holding the window's parts, made as a top
// window of the case's frame.
#include <wx/frame.h>

#include <cmath>
#include <memory>

#include "ScreenCase.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/SensorCodes.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "app/gui/FrameShell.h"
#include "app/gui/ZubView.h"
#include "pages/gui/WindowClasses.h"

namespace {

class CScreenMainFrame : public wxFrame {
 public:
  CScreenMainFrame(wxWindow* parent, wxSize size) : wxFrame(parent, wxID_ANY, "Vantrel") {
    SetClientSize(size);
    RegisterWindowClasses();
    m_view = new CZubView;
    m_view->CreateView(this, wxID_ANY, wxRect(wxPoint(0, 0), size));
    m_view->OnInitialUpdate();
    CFrameShell::THooks hooks;
    m_shell.Create(this, m_view, hooks);
    SetClientSize(size);
  }
  ~CScreenMainFrame() override { m_shell.Destroy(); }
  CFrameShell& Shell() { return m_shell; }
  CZubView* View() { return m_view; }

 private:
  CZubView* m_view = nullptr;
  CFrameShell m_shell;
};

const CScreenCaseRegistrar g_mainFrame("main-frame", wxSize(1000, 640), [](wxFrame* frame) -> wxWindow* {
  return new CScreenMainFrame(frame, wxSize(1000, 640));
});

// A table and a chart of a recorded group: time and a force over 8 s.
void AddRecording(CLabPage& page) {
  CDataGroup* group = NewScreenGroup();
  group->SetName("实验1");
  auto add = [group](int type, const char* symbol, const char* unit) {
    auto* item = new CDataItem(group, type);
    group->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, TRUE);
    item->SetUnit(unit);
    item->SetDecimals(2);
    return item;
  };
  CDataItem* time = add(DT_TIME, "t", "s");
  CDataItem* force = add(DT_SENSOR, "F", "N");
  for (int r = 0; r <= 400; ++r) {
    time->AppendValue(r / 50.0);
    force->AppendValue(2.0 * std::sin(r / 50.0 * 1.2) * std::exp(-r / 400.0));
  }
  time->SetValueRange(0, 8);
  force->SetValueRange(-2.5, 2.5);
  CLabGrid* grid = page.AddGrid(0);
  for (CDataItem* item : grid->GetItems()) grid->ShowItem(item, FALSE);
  grid->ShowItem(time, TRUE);
  grid->ShowItem(force, TRUE);
  CLabChart* chart = page.AddChart(1);
  chart->RemoveAllItems();
  chart->SetXItem(time);
  chart->ShowYItem(force, TRUE);
}

const CScreenCaseRegistrar g_mainFrameRecorded("main-frame-recorded", wxSize(1000, 640),
                                               [](wxFrame* frame) -> wxWindow* {
  auto* main = new CScreenMainFrame(frame, wxSize(1000, 640));
  AddRecording(main->View()->GetPage());
  return main;
});

const CScreenCaseRegistrar g_customize("toolbar-customize", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  return new CToolbarCustomizeDlg(frame, {32846, 32845});
});

}  // namespace
