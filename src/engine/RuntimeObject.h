#pragma once

class ClassInfo;

// Root of every class that registers a ClassInfo record: its first virtual
// operation returns the class's record (a class without a record of its own
// returns its base's), the second is the virtual destructor, so a registry
// factory can hand out any registered class through one pointer type.
class RuntimeObject {
 public:
  virtual ClassInfo* getClassInfo() const = 0;
  virtual ~RuntimeObject() = default;
};
