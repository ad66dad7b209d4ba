/*
 * Keeps each parent's children in a doubly linked sibling list held by firstChild and lastChild.
 * The insert helpers hand the list's ends to append or prepend, so the end pointers change in only
 * those two places, and every insert ends by setting the node's parent. A destroyed node leaves
 * its parent's list before its own subtree is freed.
 */
#include "engine/BasicLink.h"

KEZ_IMPLEMENT_CLASS(BasicLink, "BasicLink", BasicLink);

BasicLink::~BasicLink() {
  if (parent) parent->remove(this);
  deleteChildren();
}

void BasicLink::append(BasicLink* node) {
  if (!lastChild) {
    node->prev = nullptr;
    node->next = nullptr;
    firstChild = lastChild = node;
  } else {
    node->next = lastChild->next;
    lastChild->next = node;
    node->prev = lastChild;
    lastChild = node;
  }
  node->parent = this;
}

void BasicLink::prepend(BasicLink* node) {
  if (!firstChild) {
    append(node);
    return;
  }
  node->prev = nullptr;
  node->next = firstChild;
  firstChild->prev = node;
  firstChild = node;
  node->parent = this;
}

void BasicLink::insertAfter(BasicLink* node, BasicLink* after) {
  if (after == lastChild) {
    append(node);
    return;
  }
  node->prev = after;
  node->next = after->next;
  after->next->prev = node;
  after->next = node;
  node->parent = this;
}

void BasicLink::insertBefore(BasicLink* node, BasicLink* before) {
  if (before == firstChild) prepend(node);
  else insertAfter(node, before->prev);
}

BasicLink* BasicLink::remove(BasicLink* child) {
  // With one child left both ends clear; otherwise only an end that the child occupied moves to
  // its neighbour.
  if (firstChild == lastChild) firstChild = lastChild = nullptr;
  else if (child == firstChild) firstChild = child->next;
  else if (child == lastChild) lastChild = child->prev;
  if (child->prev) child->prev->next = child->next;
  if (child->next) child->next->prev = child->prev;
  child->parent = nullptr;
  return child;
}

uint32_t BasicLink::count() const {
  uint32_t n = 0;
  for (BasicLink* c = firstChild; c; c = c->next) ++n;
  return n;
}

BasicLink* BasicLink::childAt(int32_t n) const {
  BasicLink* c = firstChild;
  while (c && n > 0) {
    c = c->next;
    --n;
  }
  return c;
}

// remove clears each child's parent before the delete, so the child's destructor does not unlink
// it a second time.
void BasicLink::deleteChildren() {
  while (lastChild) delete remove(lastChild);
}
