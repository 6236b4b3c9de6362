/*
 * Runs a breath test in a hosted window: a chart of the live group's pressure column, a start
 * button, a hint and the capacity result. The button starts the acquisition and moves m_steps on;
 * from then on the 100 ms timer feeds m_steps the running state and row count, and its answer
 * decides the hint and the moment the test ends. At that moment the chart gets the final rows and
 * the capacity is computed from its items. The pressure column belongs to the data side, so the
 * window observes it and drops its pointer on removal.
 */
#include "pages/gui/SpirometerWnd.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include "acquisition/CollectManager.h"
#include "acquisition/handlers/Handler.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "pages/gui/LabChart.h"
#include "widgets/gui/GuiText.h"

// The timer stops first so that no tick comes during teardown, and the observer is withdrawn so
// that the column does not notify a deleted window.
CDlgSpecFHLJ::~CDlgSpecFHLJ() {
  m_timer.Stop();
  ReleasePressure();
}

BOOL CDlgSpecFHLJ::Create(wxWindow* parent) {
  if (!CreateBase(parent, wxSize(640, 400))) return FALSE;
  const wxRect area(10, 10, 620, 300);  // the chart frame's place
  new wxStaticText(this, wxID_ANY, WxStr(IDS_SPIRO_PRESSURE), wxPoint(10, 324));
  m_pPressureText = new wxStaticText(this, IDC_PRESSURE, "100.00pm", wxPoint(110, 324), wxSize(110, -1));
  new wxStaticText(this, wxID_ANY, WxStr(IDS_SPIRO_CAPACITY), wxPoint(240, 324));
  m_pCapacityText = new wxStaticText(this, IDC_CAPACITY, "0.0", wxPoint(350, 324), wxSize(100, -1));
  m_pHintText = new wxStaticText(this, IDC_HINT, wxString(), wxPoint(10, 360), wxSize(500, -1));
  m_pStart = new wxButton(this, IDC_START, WxStr(IDS_SPIRO_START), wxPoint(520, 354), wxSize(110, 30));
  m_pStart->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStartTest(); });
  // Called before the chart is made, so the chart keeps its own background.
  WhitenChildren();

  m_pChart = new CLabChart(0);
  m_pChart->SetHosted(TRUE);
  if (!m_pChart->Create(area, this, IDC_CHART)) {
    delete m_pChart;
    // The window still opens without a chart; the methods that use m_pChart test it for null.
    m_pChart = nullptr;
  }
  // With no group there is no live one to ask for, and the chart then stays without items.
  CDataGroup* live = theDataManager.GetGroupCount() > 0 ? theDataManager.GetLiveGroup() : nullptr;
  if (m_pChart != nullptr && live != nullptr) {
    m_pChart->SetXItem(live->GetTimeItem());
    m_pPressure = FindSpirometerColumn(live);
    if (m_pPressure != nullptr) {
      m_pPressure->AddObserver(this);
      m_pChart->ShowYItem(m_pPressure, TRUE);
    }
  }
  if (m_pChart != nullptr) m_pChart->Show();
  SetHint(SPIRO_HINT_START);
  m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimerTick(); });
  m_timer.Start(100);
  Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
    // Destroy events of child windows travel up to this handler too, so the timer stops just for
    // the window's own.
    if (e.GetEventObject() == this) m_timer.Stop();
    e.Skip();
  });
  return TRUE;
}

// Undoes the AddObserver of Create. It may be called again, as the pointer is cleared the first
// time.
void CDlgSpecFHLJ::ReleasePressure() {
  if (m_pPressure != nullptr) m_pPressure->RemoveObserver(this);
  m_pPressure = nullptr;
}

void CDlgSpecFHLJ::OnDataChanged(CDataSubject* source, int code, INT_PTR, int) {
  if (code == DC_ITEMREMOVED && source == m_pPressure) ReleasePressure();
}

void CDlgSpecFHLJ::OnStartSampling() {
  if (m_pChart != nullptr) m_pChart->OnStartSampling();
}

void CDlgSpecFHLJ::OnAppendData(long lNewCount, BOOL bSlowMode) {
  if (m_pChart != nullptr) m_pChart->OnAppendData(lNewCount, bSlowMode);
}

void CDlgSpecFHLJ::SetHint(int hint) {
  if (m_pHintText != nullptr) m_pHintText->SetLabel(WxStr(SpirometerHintString(hint)));
}

void CDlgSpecFHLJ::OnStartTest() {
  // A start that fails (no collector) leaves the window ready for another
  // try instead of a disabled button and a hint that waits for nothing.
  if (!theCollectManager.StartCollect()) return;
  theCollectManager.SetAutoIdentify(TRUE);
  m_pStart->Disable();
  // Blanks the last result, so an old capacity does not stand beside a running test.
  m_pCapacityText->SetLabel("  ");
  m_steps.OnStartPressed();
  SetHint(m_steps.GetHint());
}

void CDlgSpecFHLJ::OnTimerTick() {
  // The pressure is refreshed with or without a running test. Once the column is removed, the last
  // text stays.
  if (m_pPressure != nullptr) {
    std::string text;
    m_pPressure->FormatValue(m_pPressure->ReadCurrentValue(), text);
    m_pPressureText->SetLabel(ToWx(text));
  }
  CHandler* handler = theCollectManager.GetHandler();
  const int rows = handler != nullptr ? handler->GetRowCount() : 0;
  const CSpirometerSteps::TTick t = m_steps.OnTick(theCollectManager.IsRunning(), rows);
  // A negative hint means the text stays as it is.
  if (t.nHint >= 0) SetHint(t.nHint);
  if (!t.bStopped) return;
  // The chart takes in the final rows before the capacity is worked out from them.
  if (m_pChart != nullptr) m_pChart->OnAppendData(t.nRows, FALSE);
  m_pStart->Enable();
  // A test that ended without rows, or a chart without a curve, leaves the capacity blank.
  if (t.nRows > 0 && m_pChart != nullptr && !m_pChart->GetYItems().empty())
    m_pCapacityText->SetLabel(
        ToWx(SpirometerCapacityText(m_pChart->GetXItem(), m_pChart->GetYItems().front(), t.nRows)));
}

wxString CDlgSpecFHLJ::GetPressureText() const { return m_pPressureText->GetLabel(); }
wxString CDlgSpecFHLJ::GetCapacityText() const { return m_pCapacityText->GetLabel(); }
wxString CDlgSpecFHLJ::GetHintText() const { return m_pHintText->GetLabel(); }
BOOL CDlgSpecFHLJ::IsStartEnabled() const { return m_pStart->IsEnabled(); }

void CDlgSpecFHLJ::DrawContent(wxDC& dc) {
  DrawChildren(dc);
  // The chart is not among the controls DrawChildren knows, so it prints itself into its own
  // rectangle, after them.
  if (m_pChart != nullptr && m_pChart->GetChart().IsCreated()) {
    const wxRect r = m_pChart->GetRect();
    m_pChart->GetChart().Print(dc, r.x, r.y, r.width, r.height);
  }
}
