#pragma once
#include <cstdint>
#include <string>

#include "engine/RuntimeObject.h"

class RuntimeClassManager;

// One static record per registered class, alive for the whole run: the class's
// name, its parent's record, a factory, and (once the registry is finalised) its
// class id, the position of the name in byte order. The id is what the network
// sends to say which class to create, and the name is the class's settings section.
class ClassInfo {
 public:
  using Factory = RuntimeObject* (*)();

  // A class's own record. `parent` is referenced by address only (it need not be
  // constructed yet); the record itself or null makes the class a root. The record
  // joins `registry`, by default the program's registry.
  ClassInfo(const char* name, ClassInfo* parent, Factory factory, RuntimeClassManager* registry = nullptr);
  virtual ~ClassInfo() = default;
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;

  // A new object of the class, owned by the caller; null without a factory.
  RuntimeObject* create() const { return factory ? factory() : nullptr; }
  // True when this class is `ancestor` or descends from it.
  bool isKindOf(const ClassInfo* ancestor) const;

  std::string name;
  int32_t classId = -1;
  Factory factory = nullptr;
  ClassInfo* nextPending = nullptr;
  ClassInfo* parentClass = nullptr;
};

template <class T>
RuntimeObject* kezCreateInstance() {
  return new T();
}

// Inside a registered class's body: the static record and the first virtual
// operation returning it. Leaves the class body in its public section.
#define KEZ_DECLARE_CLASS(Class)                                     \
 public:                                                             \
  static ClassInfo classInfo;                                        \
  ClassInfo* getClassInfo() const override { return &classInfo; }

// In the class's .cpp file. `ParentClass` is the registered parent's C++ class;
// a root names itself.
#define KEZ_IMPLEMENT_CLASS(Class, Name, ParentClass) \
  ClassInfo Class::classInfo(Name, &ParentClass::classInfo, &::kezCreateInstance<Class>)
// The same for a class that is never created through the registry.
#define KEZ_IMPLEMENT_CLASS_NO_FACTORY(Class, Name, ParentClass) \
  ClassInfo Class::classInfo(Name, &ParentClass::classInfo, nullptr)
