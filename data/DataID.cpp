/*
 * Makes column identities and streams them as bare GUID bytes.
 */
#include "data/DataID.h"

#include "platform/afx/Archive.h"

VANTREL_IMPLEMENT_SERIAL(CDataID, CObject, 1)

CDataID::CDataID(BOOL bNew) {
  if (bNew) m_guid = NewGuid();
}

void CDataID::Serialize(CArchive& ar) {
  // No length is stored, so both branches must agree on 16 bytes.
  if (ar.IsStoring()) {
    const auto bytes = m_guid.ToBytes();
    ar.Write(bytes.data(), bytes.size());
  } else {
    BYTE bytes[16];
    ar.Read(bytes, sizeof bytes);
    m_guid = GUID::FromBytes(bytes);
  }
}
