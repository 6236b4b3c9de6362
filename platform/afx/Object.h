// Runtime classes, creation by class name and the serialisable object base.
//
// A serialisable class declares itself with VANTREL_DECLARE_SERIAL(Class) in
// its body and VANTREL_IMPLEMENT_SERIAL(Class, Base, schema) in its source.
// Classes are entered into the by-name registry by one explicit call
// (RegisterRuntimeClass), made from the program's single registration pass:
// self-registering statics in a static library are dropped by the linker.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CArchive;
class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  WORD m_wSchema;                        // 0xFFFF: not serialisable
  CObject* (*m_pfnCreateObject)();       // null: not creatable by name
  const CRuntimeClass* m_pBaseClass;

  CObject* CreateObject() const;
  bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual void Serialize(CArchive& ar);
  bool IsKindOf(const CRuntimeClass* cls) const;

  static const CRuntimeClass classCObject;
  // The class itself, for templates (RUNTIME_CLASS needs the class's name).
  static const CRuntimeClass* GetThisClass() { return &classCObject; }

 protected:
  CObject() = default;
};

// Registry of classes creatable by name. Registering the same class twice
// is harmless; two different classes under one name keep the first.
void RegisterRuntimeClass(const CRuntimeClass* cls);
const CRuntimeClass* FindRuntimeClass(const std::string& name);
std::vector<const CRuntimeClass*> RegisteredRuntimeClasses();

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define VANTREL_DECLARE_DYNAMIC(class_name)                         \
 public:                                                            \
  static const CRuntimeClass class##class_name;                     \
  static const CRuntimeClass* GetThisClass() { return &class##class_name; } \
  const CRuntimeClass* GetRuntimeClass() const override;

#define VANTREL_DECLARE_SERIAL(class_name)                          \
  VANTREL_DECLARE_DYNAMIC(class_name)                               \
  static CObject* CreateObject();

#define VANTREL_IMPLEMENT_DYNAMIC(class_name, base_name)            \
  const CRuntimeClass class_name::class##class_name = {             \
      #class_name, 0xFFFF, nullptr, RUNTIME_CLASS(base_name)};      \
  const CRuntimeClass* class_name::GetRuntimeClass() const {        \
    return RUNTIME_CLASS(class_name);                               \
  }

#define VANTREL_IMPLEMENT_SERIAL(class_name, base_name, schema)     \
  CObject* class_name::CreateObject() { return new class_name; }    \
  const CRuntimeClass class_name::class##class_name = {             \
      #class_name, static_cast<WORD>(schema), class_name::CreateObject, \
      RUNTIME_CLASS(base_name)};                                    \
  const CRuntimeClass* class_name::GetRuntimeClass() const {        \
    return RUNTIME_CLASS(class_name);                               \
  }
