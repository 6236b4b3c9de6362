// Small serialisable classes for the archive and runtime-class tests.
#pragma once
#include "platform/afx/Archive.h"
#include "platform/afx/Object.h"

class CTestPoint : public CObject {
  VANTREL_DECLARE_SERIAL(CTestPoint)
 public:
  CTestPoint() = default;
  explicit CTestPoint(std::int32_t x) : m_x(x) {}
  void Serialize(CArchive& ar) override;
  std::int32_t m_x = 0;
};

class CTestPoint3 : public CTestPoint {
  VANTREL_DECLARE_SERIAL(CTestPoint3)
 public:
  void Serialize(CArchive& ar) override;
  std::int32_t m_z = 0;
};

// Schema 2: a file that carries schema 1 for it is refused.
class CTestOther : public CObject {
  VANTREL_DECLARE_SERIAL(CTestOther)
 public:
  void Serialize(CArchive& ar) override;
  BYTE m_b = 0;
};

// Known by class but not creatable by name.
class CTestAbstract : public CObject {
  VANTREL_DECLARE_DYNAMIC(CTestAbstract)
};

// Registers the test classes (as the program's single registration pass).
void RegisterTestClasses();
