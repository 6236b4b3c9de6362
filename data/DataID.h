// The identity of one data column across groups, windows and saved
// documents: a GUID. A column writes its identity in place; where an
// identity is stored as an object (the sensor record) it is written with its
// class name "CDataID".
#pragma once
#include "platform/afx/Guid.h"
#include "platform/afx/Object.h"

class CDataID : public CObject {
  VANTREL_DECLARE_SERIAL(CDataID)

 public:
  // TRUE makes a new GUID; FALSE leaves all 16 bytes zero (also the state
  // after creation by class name).
  explicit CDataID(BOOL bNew = FALSE);

  // The 16 GUID bytes, raw, in both directions.
  void Serialize(CArchive& ar) override;

  const GUID& GetGuid() const { return m_guid; }
  void SetGuid(const GUID& guid) { m_guid = guid; }
  // The same 16 bytes; FALSE for null.
  BOOL IsEqual(const CDataID* other) const { return other != nullptr && other->m_guid == m_guid; }
  bool operator==(const CDataID& other) const { return m_guid == other.m_guid; }

  GUID m_guid;
};
