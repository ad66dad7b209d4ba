#pragma once
#include <cstdint>

#include "engine/ClassInfo.h"

// Intrusive tree node: every node carries its own sibling and child links, so
// linking and unlinking never allocate. All operations are called on the parent
// and trust their arguments: a node is inserted only while unlinked, and the
// child given to remove/insertAfter/insertBefore is a child of this node.
// Destroying a node unlinks it from its parent and destroys its subtree.
class BasicLink : public RuntimeObject {
  KEZ_DECLARE_CLASS(BasicLink)
 public:
  BasicLink() = default;
  ~BasicLink() override;
  BasicLink(const BasicLink&) = delete;
  BasicLink& operator=(const BasicLink&) = delete;

  void append(BasicLink* node);
  void prepend(BasicLink* node);
  void insertAfter(BasicLink* node, BasicLink* after);
  void insertBefore(BasicLink* node, BasicLink* before);
  // Unlinks the child and clears its parent; its own sibling links keep their
  // old values until it is linked again. Returns the child.
  BasicLink* remove(BasicLink* child);
  uint32_t count() const;
  // The child at index n: 0 and negative indexes give the first child, an index
  // at or past the count gives null.
  BasicLink* childAt(int32_t n) const;
  // Deletes every child, last first; each is unlinked before its destructor runs.
  void deleteChildren();

  BasicLink* prev = nullptr;
  BasicLink* next = nullptr;
  BasicLink* firstChild = nullptr;
  BasicLink* lastChild = nullptr;
  BasicLink* parent = nullptr;
  // Raised by an object that wants its parent to delete it.
  uint8_t deleteMe = 0;
};
