/*
 * Checks run-time class records: finding one by name, creating an object from it and following its
 * base classes. Records are compared by address, so a lookup has to return the very record
 * RUNTIME_CLASS names. Tests that look up a name register the classes first and so do not depend
 * on the order they run in.
 */
#include "platform/afx/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/afx/TestClasses.h"

namespace {

TEST(RuntimeClass, CreationByRegisteredName) {
  RegisterTestClasses();
  RegisterTestClasses();  // twice is harmless
  const CRuntimeClass* cls = FindRuntimeClass("CTestPoint3");
  ASSERT_EQ(cls, RUNTIME_CLASS(CTestPoint3));
  std::unique_ptr<CObject> obj(cls->CreateObject());
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->GetRuntimeClass(), RUNTIME_CLASS(CTestPoint3));
  EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CTestPoint)));
  EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(obj->IsKindOf(RUNTIME_CLASS(CTestOther)));

  EXPECT_EQ(FindRuntimeClass("CNoSuch"), nullptr);
  EXPECT_EQ(FindRuntimeClass("ctestpoint"), nullptr);  // names are exact
  // Having a record does not imply that objects can be made from it: creation then yields null,
  // which callers must check.
  EXPECT_EQ(RUNTIME_CLASS(CTestAbstract)->CreateObject(), nullptr);
  EXPECT_EQ(CObject::classCObject.CreateObject(), nullptr);

  // Still one entry after the two registrations above.
  auto all = RegisteredRuntimeClasses();
  EXPECT_EQ(std::count(all.begin(), all.end(), RUNTIME_CLASS(CTestPoint)), 1);
}

TEST(RuntimeClass, FirstClassUnderANameIsKept) {
  RegisterTestClasses();
  // Static because the registry hands out record addresses, so a registered record has to outlive
  // this function.
  static const CRuntimeClass impostor = {"CTestPoint", 1, nullptr, RUNTIME_CLASS(CObject)};
  RegisterRuntimeClass(&impostor);
  EXPECT_EQ(FindRuntimeClass("CTestPoint"), RUNTIME_CLASS(CTestPoint));
}

TEST(RuntimeClass, Derivation) {
  EXPECT_TRUE(RUNTIME_CLASS(CTestPoint3)->IsDerivedFrom(RUNTIME_CLASS(CTestPoint3)));
  EXPECT_TRUE(RUNTIME_CLASS(CTestPoint3)->IsDerivedFrom(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(RUNTIME_CLASS(CTestPoint)->IsDerivedFrom(RUNTIME_CLASS(CTestPoint3)));
  EXPECT_FALSE(RUNTIME_CLASS(CTestPoint)->IsDerivedFrom(nullptr));
  EXPECT_EQ(CTestPoint3::GetThisClass(), RUNTIME_CLASS(CTestPoint3));
  EXPECT_EQ(RUNTIME_CLASS(CTestPoint)->m_wSchema, 1);
  EXPECT_EQ(RUNTIME_CLASS(CTestAbstract)->m_wSchema, 0xFFFF);
}

}  // namespace
