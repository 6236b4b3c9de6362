/*
 * Keeps a sampling-time column in step with the time settings and turns it into a plain number
 * column when copied.
 */
#include "data/DataTypeTime.h"

#include "data/DataItem.h"
#include "data/TimeSettings.h"

CDataTypeTime* CDataTypeTime::GetInstance() {
  return static_cast<CDataTypeTime*>(GetTypeObject(DT_TIME));
}

void CDataTypeTime::OnSourceChanged(CDataItem* item, CDataSubject* source, int code,
                                    INT_PTR param1, int param2) {
  if (code == DC_SETCURRENT) {
    StoreAtCurrentRow(item, param1, param2);
  } else if (code == DC_REMOVED) {
    // The removal notice resets decimals and range to the current settings; the stored values are
    // left alone.
    TakeTimeSettings(item);
  }
}

void CDataTypeTime::TakeTimeSettings(CDataItem* item) {
  item->m_nDecimals = GetTimeColumnDecimals();
  item->m_dMin = 0.0;
  item->m_dMax = GetTimeColumnSpan();
  item->Notify(nullptr, DC_ATTRIBUTES, DA_TIMESETTINGS, 0);
}

void CDataTypeTime::CopyValues(CDataItem* from, CDataItem* to) {
  CopyNumberValues(from, to);
  // Runs for a self-copy too, so that column changes type but is not emptied.
  to->SetType(DT_NUMBER);
  if (from != to) ClearValues(from);
}
