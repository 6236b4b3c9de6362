// The meter (digits and dial) showing a live reading, its properties
// dialog, and the chart properties dialog over a chart of the live group.
#include <memory>

#include "ScreenCase.h"
#include "base/ColorNames.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/StyleSlots.h"
#include "pages/gui/ChartPropertiesDlg.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabMeter.h"
#include "pages/gui/MeterDlg.h"

namespace {

// A fresh live group with a force and a temperature column holding a few
// recorded values and a live reading each.
struct TMeterColumns {
  CDataItem* force;
  CDataItem* temp;
  CDataItem* time;
};

TMeterColumns LiveColumns() {
  RegisterSerialClasses();
  ResetStyleSlots();
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  auto add = [live](const char* symbol, const char* unit, double lo, double hi, int decimals) {
    CDataItem* item = new CDataItem(live, DT_NUMBER);
    live->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, TRUE);
    if (*unit) item->SetUnit(unit);
    item->SetValueRange(lo, hi);
    item->SetDecimals(decimals);
    return item;
  };
  TMeterColumns c;
  c.time = add("t", "s", 0, 10, 2);
  c.force = add("F", "N", 0, 20, 2);
  c.temp = add("T", "°C", 0, 100, 1);
  for (int i = 0; i <= 50; ++i) {
    c.time->SetValue(i, i * 0.2);
    c.force->SetValue(i, 8 + 4 * (i % 10) / 10.0);
    c.temp->SetValue(i, 20 + i * 0.1);
  }
  c.force->SetCurrentValue(12.57);
  c.temp->SetCurrentValue(23.4);
  return c;
}

CLabMeter* MakeMeter(wxFrame* frame, int style) {
  const TMeterColumns c = LiveColumns();
  auto* meter = new CLabMeter(0);
  meter->SetStyle(style);
  const wxSize size = frame->GetClientSize();
  meter->Create(wxRect(0, 0, size.x, size.y), frame, 1000);
  meter->SetDataItem(style == CLabMeter::STYLE_DIAL ? c.force : c.temp);
  meter->Show();
  return meter;
}

const CScreenCaseRegistrar g_digits("meter-digits", wxSize(360, 240), [](wxFrame* frame) -> wxWindow* {
  return MakeMeter(frame, CLabMeter::STYLE_TEXT);
});

// A reading whose unit begins with a digit (the heart rate per minute of the
// English sensor file): the unit is set off by a space, "24 1/min".
const CScreenCaseRegistrar g_digitsRate("meter-digits-rate", wxSize(360, 240),
                                        [](wxFrame* frame) -> wxWindow* {
  CLabMeter* meter = MakeMeter(frame, CLabMeter::STYLE_TEXT);
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* rate = new CDataItem(live, DT_NUMBER);
  live->AddItem(std::unique_ptr<CDataItem>(rate));
  rate->SetSymbol("HR", TRUE);
  rate->SetUnit("1/min");
  rate->SetValueRange(0, 200);
  rate->SetDecimals(0);
  rate->SetCurrentValue(24);
  meter->SetDataItem(rate);
  return meter;
});

const CScreenCaseRegistrar g_dial("meter-dial", wxSize(420, 320), [](wxFrame* frame) -> wxWindow* {
  return MakeMeter(frame, CLabMeter::STYLE_DIAL);
});

const CScreenCaseRegistrar g_meterDialog("meter-dialog", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  TranslateColorNames();  // as the program's start does for English
  CLabMeter* meter = MakeMeter(frame, CLabMeter::STYLE_TEXT);
  return new CLabMeterDlg(meter, frame);
});

const CScreenCaseRegistrar g_chartDialog("chart-properties-dialog", wxDefaultSize,
                                         [](wxFrame* frame) -> wxWindow* {
                                           const TMeterColumns c = LiveColumns();
                                           auto* chart = new CLabChart(0);
                                           chart->Create(wxRect(0, 0, 400, 300), frame, 1000);
                                           chart->RemoveAllItems();
                                           chart->SetXItem(c.time);
                                           chart->ShowYItem(c.force, TRUE);
                                           chart->ShowYItem(c.temp, TRUE);
                                           chart->Show();
                                           return new CLabChartDlg(chart, frame);
                                         });

}  // namespace
