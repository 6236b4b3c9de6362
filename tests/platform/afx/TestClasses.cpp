/*
 * Gives the test classes their archive format and enters them in the runtime-class registry; each
 * Serialize handles both directions, so its two branches must keep the same field order.
 */
#include "platform/afx/TestClasses.h"

VANTREL_IMPLEMENT_SERIAL(CTestPoint, CObject, 1)
VANTREL_IMPLEMENT_SERIAL(CTestPoint3, CTestPoint, 1)
VANTREL_IMPLEMENT_SERIAL(CTestOther, CObject, 2)
VANTREL_IMPLEMENT_DYNAMIC(CTestAbstract, CObject)

void CTestPoint::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_x;
  } else {
    ar >> m_x;
  }
}

void CTestPoint3::Serialize(CArchive& ar) {
  // The base goes first in both directions, so the stream holds m_x, then m_z.
  CTestPoint::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_z;
  } else {
    ar >> m_z;
  }
}

void CTestOther::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_b;
  } else {
    ar >> m_b;
  }
}

void RegisterTestClasses() {
  RegisterRuntimeClass(RUNTIME_CLASS(CTestPoint));
  RegisterRuntimeClass(RUNTIME_CLASS(CTestPoint3));
  RegisterRuntimeClass(RUNTIME_CLASS(CTestOther));
  RegisterRuntimeClass(RUNTIME_CLASS(CTestAbstract));
}
