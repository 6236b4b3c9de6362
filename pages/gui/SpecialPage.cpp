/*
 * Swaps one hosted special window according to the sensor type and passes acquisition calls
 * through to it. The type may be set before or after the page window is made: Create builds the
 * window for a type already stored, SetSensorType rebuilds it later.
 */
#include "pages/gui/SpecialPage.h"

#include "pages/gui/SpecialWnd.h"

CPageSpec::CPageSpec() = default;

// The hosted window is a child: the page's own destruction takes it.
CPageSpec::~CPageSpec() = default;

BOOL CPageSpec::Create(wxWindow* parent, const wxRect& rect, long style, long exStyle) {
  if (!CPage::Create(parent, rect, style, exStyle)) return FALSE;
  Bind(wxEVT_SIZE, &CPageSpec::OnSizeEvent, this);
  if (m_nSensorType != 0) m_pSpecDlg = CreateSpecDlg(m_nSensorType);
  return TRUE;
}

void CPageSpec::SetSensorType(int type) {
  m_nSensorType = type;
  // Without a page window there is no parent yet, so the type waits for Create.
  if (GetHandle() == nullptr) return;
  DestroySpecDlg();
  m_pSpecDlg = CreateSpecDlg(type);
}

CDlgSpecBase* CPageSpec::CreateSpecDlg(int type) {
  // Makes, places (in the client area) and shows the window.
  return ::CreateSpecDlg(this, type);
}

void CPageSpec::DestroySpecDlg() {
  if (m_pSpecDlg == nullptr) return;
  m_pSpecDlg->Destroy();
  // Cleared so that later data, start and size calls do not reach the destroyed window.
  m_pSpecDlg = nullptr;
}

void CPageSpec::OnRecvSpecData(int nLen, const BYTE* pData) {
  if (m_pSpecDlg != nullptr) m_pSpecDlg->OnRecvSpecData(nLen, pData);
}

void CPageSpec::OnStartSampling() {
  if (m_pSpecDlg != nullptr) m_pSpecDlg->OnStartSampling();
}

void CPageSpec::OnAppendData(long lNewCount, BOOL bSlowMode) {
  if (m_pSpecDlg != nullptr) m_pSpecDlg->OnAppendData(lNewCount, bSlowMode);
}

void CPageSpec::OnSizeEvent(wxSizeEvent& event) {
  if (m_pSpecDlg != nullptr && m_pSpecDlg->GetHandle() != nullptr) {
    const wxSize size = GetClientSize();
    m_pSpecDlg->PlaceWindow(this, size.x, size.y);
  }
  event.Skip(false);
}
