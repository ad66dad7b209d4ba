// The object tree's serialise operations through the network's serializer:
// timed state, child lists, weak references and the pointer object.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/KezBase.h"
#include "engine/KezBasePointer.h"
#include "engine/ObjectRef.h"
#include "game/net/Packet.h"

namespace {

// Network ids as a role would hand them out, for the duration of one test.
class IdTable {
 public:
  IdTable() {
    current = this;
    Packet::findObject = [](int id) -> KezBase* {
      auto it = current->byId.find(id);
      return it == current->byId.end() ? nullptr : it->second;
    };
  }
  ~IdTable() {
    Packet::findObject = nullptr;
    current = nullptr;
  }
  void add(KezBase* o, int id) {
    o->objectUID = id;
    byId[id] = o;
  }

 private:
  static inline IdTable* current = nullptr;
  std::map<int, KezBase*> byId;
};

Packet* writer() {
  auto* p = new Packet(Packet::BUFFERSIZE);
  p->mode = Packet::WRITE;
  return p;
}

std::unique_ptr<Packet> readerOf(const Packet& written) {
  return std::unique_ptr<Packet>(Packet::fromBytes(written.buffer, written.size()));
}

}  // namespace

TEST(ObjectSerialize, TimedStateCarriesStateAndTimeOnly) {
  KezBase from, to;
  from.setState(5, 0.0);
  from.tick(0.0, 1.25);
  to.setState(2, 9.0);  // pending state and delay stay as they are
  std::unique_ptr<Packet> w(writer());
  from.TimedState::serialize(*w);
  auto r = readerOf(*w);
  to.TimedState::serialize(*r);
  EXPECT_FALSE(r->failed());
  EXPECT_EQ(to.state, 5);
  EXPECT_DOUBLE_EQ(to.timeInState, 1.25);
  EXPECT_EQ(to.pendingState, 2);
  EXPECT_DOUBLE_EQ(to.delay, 9.0);
}

TEST(ObjectSerialize, ChildListWritesRegisteredChildrenAndEndMark) {
  IdTable ids;
  KezBase node;
  auto* a = new KezBase();
  auto* local = new KezBase();
  auto* b = new KezBase();
  ids.add(a, 3);
  ids.add(b, 300);
  node.addChild(a);
  node.addChild(local);
  node.addChild(b);

  std::unique_ptr<Packet> w(writer());
  node.serialize(*w);
  auto r = readerOf(*w);
  bool flag = false;
  int32_t id1 = 0, id2 = 0, end = -1;
  r->doBool(&flag);
  r->doUInt(&id1);
  r->doUInt(&id2);
  r->doUInt(&end);
  EXPECT_TRUE(flag);
  EXPECT_EQ(id1, 3);
  EXPECT_EQ(id2, 300);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(r->remaining(), 0);

  // Read on another machine: the two registered objects, in that order.
  KezBase copy;
  node.remove(a);
  node.remove(b);
  auto r2 = readerOf(*w);
  copy.serialize(*r2);
  EXPECT_FALSE(r2->failed());
  EXPECT_EQ(copy.count(), 2u);
  EXPECT_EQ(copy.firstChild, a);
  EXPECT_EQ(copy.lastChild, b);
  EXPECT_EQ(node.count(), 1u);
  a->objectUID = b->objectUID = -1;
}

TEST(ObjectSerialize, LocalOnlyAndEmptyChildLists) {
  IdTable ids;
  KezBase withLocal, empty;
  withLocal.addChild(new KezBase());
  std::unique_ptr<Packet> w(writer());
  withLocal.serialize(*w);
  empty.serialize(*w);
  auto r = readerOf(*w);
  bool flag = false;
  int32_t end = -1;
  r->doBool(&flag);
  r->doUInt(&end);
  EXPECT_TRUE(flag);
  EXPECT_EQ(end, 0);
  r->doBool(&flag);
  EXPECT_FALSE(flag);
  EXPECT_EQ(r->remaining(), 0);
}

TEST(ObjectSerialize, HostileChildListsAreRefused) {
  IdTable ids;
  KezBase root;
  auto* mid = new KezBase();
  auto* leaf = new KezBase();
  auto* known = new KezBase();
  root.addChild(mid);
  mid->addChild(leaf);
  root.addChild(known);
  ids.add(mid, 1);
  ids.add(known, 2);

  struct Case {
    const char* name;
    std::vector<int32_t> ids;
    KezBase* reader;
    bool fails;
    uint32_t childrenAfter;
    uint32_t rootChildrenAfter;
  };
  const Case cases[] = {
      // `known` moves from the root to the leaf (never linked twice), then 77 stops the read.
      {"an unknown id ends the list", {2, 77, 1, 0}, leaf, true, 1, 1},
      {"its own ancestor as a child", {1, 0}, leaf, true, 0, 2},
      {"itself as a child", {2, 0}, known, true, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Packet> w(writer());
    bool flag = true;
    w->doBool(&flag);
    for (int32_t id : c.ids) {
      int32_t v = id;
      w->doUInt(&v);
    }
    // Each case starts from the same tree.
    if (known->parent != &root) {
      known->parent->remove(known);
      root.addChild(known);
    }
    auto r = readerOf(*w);
    c.reader->serialize(*r);
    EXPECT_EQ(r->failed(), c.fails);
    EXPECT_EQ(c.reader->count(), c.childrenAfter);
    EXPECT_EQ(root.count(), c.rootChildrenAfter);
    EXPECT_EQ(mid->parent, &root);
    EXPECT_EQ(leaf->parent, mid);
  }
  mid->objectUID = known->objectUID = -1;
}

TEST(ObjectSerialize, WeakReferenceAndPointerObject) {
  IdTable ids;
  KezBase target, former;
  ids.add(&target, 7);
  ObjectRef ref;
  ref.set(&target);
  KezBasePointer holder(&target);
  std::unique_ptr<Packet> w(writer());
  ref.serialize(*w);
  holder.serialize(*w);
  ObjectRef empty;
  empty.serialize(*w);

  auto r = readerOf(*w);
  ObjectRef copy;
  copy.set(&former);
  copy.serialize(*r);
  EXPECT_EQ(copy.target, &target);
  // ref, holder's pointee and copy.
  EXPECT_EQ(target.referrers.count(), 3u);
  EXPECT_EQ(former.referrers.count(), 0u);
  KezBasePointer holderCopy;
  holderCopy.serialize(*r);
  EXPECT_EQ(holderCopy.pointee.get(), &target);
  EXPECT_EQ(holderCopy.count(), 0u);
  // A null reference empties the reference and unlinks it from its old target.
  copy.serialize(*r);
  EXPECT_EQ(copy.target, nullptr);
  EXPECT_EQ(copy.parent, nullptr);
  // ref and the two holders' pointees.
  EXPECT_EQ(target.referrers.count(), 3u);
  EXPECT_FALSE(r->failed());
  EXPECT_EQ(r->remaining(), 0);
  target.objectUID = -1;
}
