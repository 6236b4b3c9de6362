// CPageSpec: the page that stands in for the experiment page while the
// sampling mode is 4 (special experiment). It hosts the one special window
// of its sensor type (10 the double slit, 16 the Geiger counter, 56 the
// spirometer; nothing for another type) and hands it the data, start and
// refresh calls; without a hosted window those do nothing. Never written
// to a document. It is the receiver of the special experiment's byte
// stream (the acquisition notice 21) while its window exists.
#pragma once
#include "acquisition/CollectDispatch.h"
#include "pages/gui/Page.h"

class CDlgSpecBase;

class CPageSpec : public CPage, public ISpecDataReceiver {
 public:
  CPageSpec();
  ~CPageSpec() override;

  BOOL Create(wxWindow* parent, const wxRect& rect, long style, long exStyle) override;
  // Stores the type; with the page window made, the window for it at once
  // (a previous one destroyed first).
  void SetSensorType(int type);
  int GetSensorType() const { return m_nSensorType; }
  CDlgSpecBase* CreateSpecDlg(int type);
  void DestroySpecDlg();
  CDlgSpecBase* GetSpecDlg() const { return m_pSpecDlg; }

  void OnRecvSpecData(int nLen, const BYTE* pData) override;
  void OnStartSampling();
  void OnAppendData(long lNewCount, BOOL bSlowMode);

 private:
  void OnSizeEvent(wxSizeEvent& event);

  int m_nSensorType = 0;
  CDlgSpecBase* m_pSpecDlg = nullptr;
};
