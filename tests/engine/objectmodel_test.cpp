// The object tree: links, weak references, the list of live objects, the timed
// state and the engine object base (ticking, drawing, removal, the deletion
// rule and the tree and state changes sent as remote calls).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/BasicLink.h"
#include "engine/Kez.h"
#include "engine/KezBase.h"
#include "engine/ObjectList.h"
#include "engine/ObjectNetwork.h"
#include "engine/ObjectRef.h"
#include "engine/TimedState.h"
#include "support/TempDir.h"

namespace {

using Journal = std::vector<std::string>;

// A plain tree node that notes its destruction.
struct LinkNode : BasicLink {
  // The journal is optional here; with a null journal the node records nothing, so plain link
  // tests can build nodes by name alone.
  LinkNode(std::string n, Journal* j = nullptr) : name(std::move(n)), journal(j) {}
  // This body runs before the BasicLink destructor, so the journal entry and onDestroy see the
  // tree as the deleting code left it, before the base class tears down this node's own children.
  ~LinkNode() override {
    if (journal) journal->push_back("~" + name);
    if (onDestroy) onDestroy();
  }
  std::string name;
  Journal* journal;
  // A hook for tests that inspect the tree at the moment one particular node dies.
  std::function<void()> onDestroy;
};

// The children's names in order, after checking every link invariant of the list.
std::string order(const BasicLink& p) {
  // The walk checks every link: each child's prev must be the child visited just before it, and
  // its parent must be p.
  std::string s;
  const BasicLink* prev = nullptr;
  for (const BasicLink* c = p.firstChild; c; prev = c, c = c->next) {
    EXPECT_EQ(c->prev, prev);
    EXPECT_EQ(c->parent, &p);
    if (!s.empty()) s += ",";
    // The cast holds only when every child is a LinkNode, so this helper is only called on lists
    // built from LinkNodes.
    s += static_cast<const LinkNode*>(c)->name;
  }
  // After the loop prev is the last child reached by next pointers, so this checks that lastChild
  // agrees with the forward walk.
  EXPECT_EQ(p.lastChild, prev);
  // Empty and non-empty lists must be reported the same way by both ends.
  EXPECT_EQ(p.firstChild == nullptr, p.lastChild == nullptr);
  return s;
}

// An engine object that notes what happens to it.
struct Probe : KezBase {
  // Unlike LinkNode, the journal is used without a null check, so every Probe needs one.
  Probe(std::string n, Journal* j) : name(std::move(n)), journal(j) {}
  ~Probe() override { journal->push_back("~" + name); }
  // The entry is written and onTick runs before the base tick, so the journal shows this object
  // before its state hook and before its children, and a deleteMe set in onTick is already set
  // when control returns to the parent.
  void tick(double time, double dt) override {
    journal->push_back("tick " + name);
    if (onTick) onTick(this);
    KezBase::tick(time, dt);
  }
  void render() override {
    journal->push_back("render " + name);
    if (onRender) onRender(this);
    KezBase::render();
  }
  // A matching answer short-circuits the base query, so the children are not asked; otherwise the
  // base query decides, and its entries show the order in which children are searched.
  bool childQuery(int32_t query) override {
    journal->push_back("query " + name);
    return (answer == query) || KezBase::childQuery(query);
  }
  // Records the state as it is when the hook fires, which the ordering tests compare against the
  // tick entries.
  void onStateChange() override { journal->push_back("state " + name + " " + std::to_string(state)); }
  // Journalled as "activate" so the tests can tell when netActivate ran the replication hook on
  // this machine.
  void netPostReplicate() override { journal->push_back("activate " + name); }
  void onApplicationFocusLost() override {
    journal->push_back("lost " + name);
    if (onFocusLost) onFocusLost(this);
  }
  std::string name;
  Journal* journal;
  int32_t answer = -1;
  std::function<void(Probe*)> onTick, onRender, onFocusLost;
};

// Stands in for the network layer: records each call and carries it out here.
struct FakeNetwork : ObjectNetwork {
  bool isRoleActive() const override { return active; }
  // The id is reset to -1 before delete because deleting a registered object while a role is
  // active is fatal, as the death test below shows.
  void destroyObject(KezBase* o) override {
    calls.push_back("destroy " + std::to_string(o->objectUID));
    o->objectUID = -1;
    delete o;
  }
  // Each send records the call and then carries out the change here, so the tree ends up as it
  // would after the network round trip.
  void sendDeleteChildren(KezBase* t) override {
    calls.push_back("deleteChildren");
    t->deleteChildren();
  }
  void sendAddChild(KezBase* t, KezBase* c) override {
    calls.push_back("addChild");
    t->addChild(c);
  }
  void sendRemoveChild(KezBase* t, KezBase* c) override {
    calls.push_back("removeChild");
    t->removeChild(c);
  }
  // Only recorded: netPostReplicate is not called, so no "activate" entry reaches the journal on
  // this path.
  void sendActivate(KezBase*) override { calls.push_back("activate"); }
  // Only recorded, so a forced state sent through this network never changes the object here.
  void sendForceState(KezBase*, int32_t s) override { calls.push_back("forceState " + std::to_string(s)); }
  // Applies the request here through local_setState, delay included.
  void sendSetState(KezBase* t, int32_t s, double d) override {
    calls.push_back("setState " + std::to_string(s));
    t->local_setState(s, d);
  }
  // Applies the request through setState without force, so a state already pending is left as it
  // is.
  void setStateForRole(KezBase* t, int32_t s, double d) override {
    calls.push_back("forRole " + std::to_string(s));
    t->setState(s, d, false);
  }
  bool active = false;
  std::vector<std::string> calls;
};

// Sets the static network for the test's scope and clears it on exit, so later tests run with no
// network.
struct NetworkScope {
  explicit NetworkScope(ObjectNetwork* n) { KezBase::network = n; }
  ~NetworkScope() { KezBase::network = nullptr; }
};

}  // namespace

// ---- BasicLink ----

TEST(BasicLink, InsertionsKeepTheListConsistent) {
  LinkNode p("p"), a("a"), b("b"), c("c"), d("d"), e("e"), f("f");
  EXPECT_EQ(order(p), "");
  p.append(&b);
  EXPECT_EQ(order(p), "b");
  p.prepend(&a);
  p.append(&d);
  EXPECT_EQ(order(p), "a,b,d");
  // c lands between b and d.
  p.insertAfter(&c, &b);
  p.insertAfter(&e, &d);  // behind the last child: an append
  EXPECT_EQ(order(p), "a,b,c,d,e");
  p.insertBefore(&f, &a);  // in front of the first child: a prepend
  EXPECT_EQ(order(p), "f,a,b,c,d,e");
  p.remove(&f);
  // f was removed from the front first, so this insert moves it rather than linking it twice.
  p.insertBefore(&f, &c);
  EXPECT_EQ(order(p), "a,b,f,c,d,e");
  EXPECT_EQ(p.count(), 6u);
  p.deleteMe = 0;
  while (p.firstChild) p.remove(p.firstChild);  // nothing here was allocated
}

// remove returns the node it unlinked, and childAt clamps low indices but not high ones.
TEST(BasicLink, RemoveCountAndChildAt) {
  LinkNode p("p"), a("a"), b("b"), c("c");
  EXPECT_EQ(p.childAt(0), nullptr);
  EXPECT_EQ(p.count(), 0u);
  p.append(&a);
  EXPECT_EQ(p.remove(&a), &a);
  EXPECT_EQ(p.firstChild, nullptr);
  EXPECT_EQ(p.lastChild, nullptr);
  EXPECT_EQ(a.parent, nullptr);

  p.append(&a);
  p.append(&b);
  // With a gone, b becomes both first and last, and its prev must be cleared.
  p.remove(&a);
  EXPECT_EQ(p.firstChild, &b);
  EXPECT_EQ(p.lastChild, &b);
  EXPECT_EQ(b.prev, nullptr);
  p.prepend(&a);
  p.append(&c);
  // Removing from the middle joins a and c directly.
  p.remove(&b);  // from the middle
  EXPECT_EQ(order(p), "a,c");
  p.insertAfter(&b, &a);

  // Indices traced on the list a,b,c: -5 and 0 give a, 1 gives b, 2 gives c, and 3 or 100 give
  // null.
  struct Case {
    int32_t index;
    BasicLink* expected;
  };
  for (Case k : {Case{-5, &a}, Case{0, &a}, Case{1, &b}, Case{2, &c}, Case{3, nullptr}, Case{100, nullptr}})
    EXPECT_EQ(p.childAt(k.index), k.expected) << k.index;
  EXPECT_EQ(p.count(), 3u);
  while (p.firstChild) p.remove(p.firstChild);
}

TEST(BasicLink, MoveBetweenParents) {
  LinkNode p1("p1"), p2("p2"), a("a"), b("b"), x("x");
  p1.append(&a);
  p1.append(&b);
  p2.append(&x);
  // Because remove hands back the node, it can go straight into another parent, which then becomes
  // its parent.
  p2.prepend(p1.remove(&a));
  EXPECT_EQ(order(p1), "b");
  EXPECT_EQ(order(p2), "a,x");
  EXPECT_EQ(a.parent, &p2);
  p2.insertAfter(p1.remove(&b), &a);
  EXPECT_EQ(order(p1), "");
  EXPECT_EQ(order(p2), "a,b,x");
  while (p2.firstChild) p2.remove(p2.firstChild);
}

// deleteChildren deletes from the last child to the first, unlinking each child before deleting
// it.
TEST(BasicLink, DeleteChildrenGoesLastToFirstWithEachUnlinked) {
  Journal j;
  LinkNode p("p", &j);
  auto* a = new LinkNode("a", &j);
  auto* b = new LinkNode("b", &j);
  auto* c = new LinkNode("c", &j);
  p.append(a);
  p.append(b);
  p.append(c);
  // When b dies, c has already been deleted and a is still linked as the only child.
  b->onDestroy = [&] {
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(p.firstChild, a);  // A still linked, C already gone
    EXPECT_EQ(p.lastChild, a);
  };
  p.deleteChildren();
  EXPECT_EQ(j, (Journal{"~c", "~b", "~a"}));
  EXPECT_EQ(p.count(), 0u);
}

TEST(BasicLink, DestroyingASubtree) {
  Journal j;
  LinkNode top("top", &j);
  auto* mid = new LinkNode("mid", &j);
  auto* sibling = new LinkNode("sibling", &j);
  top.append(mid);
  top.append(sibling);
  LinkNode* leaf = nullptr;
  // Two children under mid, each with one child of its own, so the order of a recursive teardown
  // shows up in the journal.
  for (const char* n : {"x", "y"}) {
    leaf = new LinkNode(n, &j);
    mid->append(leaf);
    leaf->append(new LinkNode(std::string(n) + "1", &j));
  }
  // The dying node leaves its parent first, then destroys its own children.
  bool checked = false;
  leaf->onDestroy = [&] {
    EXPECT_EQ(order(top), "sibling");
    checked = true;
  };
  // Traced: mid's own destructor body first, then its children last to first, each child's body
  // before its own child.
  delete mid;
  EXPECT_EQ(j, (Journal{"~mid", "~y", "~y1", "~x", "~x1"}));
  EXPECT_TRUE(checked);
  EXPECT_EQ(order(top), "sibling");
}

// ---- ObjectRef ----

TEST(ObjectRef, ClearedWhenTheTargetDies) {
  Journal j;
  auto* x = new Probe("x", &j);
  Probe y("y", &j);
  ObjectRef r1, r2;
  // Both the reference and the target's referrers list report BasicLink's class info.
  EXPECT_EQ(r1.getClassInfo(), &BasicLink::classInfo);
  EXPECT_EQ(x->referrers.getClassInfo(), &BasicLink::classInfo);
  r1.set(x);
  r2.set(x);
  EXPECT_EQ(x->referrers.count(), 2u);
  // A reference is linked as a child of its target's referrers list.
  EXPECT_EQ(r1.parent, &x->referrers);
  // Deleting the target empties every reference to it and unlinks each one from the dead list.
  delete x;
  EXPECT_EQ(r1.target, nullptr);
  EXPECT_EQ(r2.target, nullptr);
  EXPECT_EQ(r1.parent, nullptr);
  // An emptied reference works like any other.
  r1.set(&y);
  EXPECT_EQ(r1.get(), &y);
  EXPECT_EQ(y.referrers.count(), 1u);
}

TEST(ObjectRef, RetargetingAndOwnDeath) {
  Journal j;
  Probe x("x", &j), y("y", &j);
  ObjectRef a, b;
  a.set(&x);
  b.set(&x);
  a.set(&x);  // the same target again: one entry, now at the end
  EXPECT_EQ(x.referrers.count(), 2u);
  EXPECT_EQ(x.referrers.lastChild, &a);
  // Retargeting moves the reference from x's list into y's.
  a.set(&y);
  EXPECT_EQ(x.referrers.count(), 1u);
  EXPECT_EQ(y.referrers.firstChild, &a);
  {
    // A reference's destructor unlinks it from its target's list.
    ObjectRef scoped;
    scoped.set(&y);
    EXPECT_EQ(y.referrers.count(), 2u);
  }
  EXPECT_EQ(y.referrers.count(), 1u);
  // Setting null empties the reference and unlinks it.
  a.set(nullptr);
  EXPECT_EQ(y.referrers.count(), 0u);
  EXPECT_EQ(a.parent, nullptr);
}

// ---- ObjectList ----

TEST(ObjectList, AppendRemoveCountForEach) {
  Journal j;
  ObjectList list;
  EXPECT_EQ(list.count(), 0u);
  list.forEach(&KezBase::onApplicationFocusLost);  // calls nothing
  Probe a("a", &j), b("b", &j), c("c", &j);
  Probe stranger("stranger", &j);
  // Append order is the order forEach visits.
  for (Probe* p : {&a, &b, &c}) list.append(p);
  EXPECT_EQ(list.count(), 3u);
  list.forEach(&KezBase::onApplicationFocusLost);
  EXPECT_EQ(j, (Journal{"lost a", "lost b", "lost c"}));
  list.remove(&stranger);  // never listed: nothing changes
  EXPECT_EQ(list.count(), 3u);
  // Removing the middle object joins its neighbours through nextObject and prevObject.
  list.remove(&b);
  EXPECT_EQ(list.head, &a);
  EXPECT_EQ(a.nextObject, &c);
  EXPECT_EQ(c.prevObject, &a);
  list.remove(&a);
  EXPECT_EQ(list.head, &c);
  list.remove(&c);
  // Removing the last object clears both head and tail.
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(list.count(), 0u);
}

// The engine object lists every KezBase from construction to destruction; runs
// in a child process so the engine object lives and dies there.
TEST(ObjectListDeathTest, EngineListsEveryLiveObject) {
  EngineSandbox sandbox;
  // The block exits with the number of failed checks, so only a run where every check holds exits
  // with 0; stderr is not matched, and the printed names only help when a check fails.
  EXPECT_EXIT(
      {
        int failures = 0;
        auto check = [&](bool ok, const char* what) {
          if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            ++failures;
          }
        };
        new Kez();
        uint32_t before = kez->objects.count();
        Journal j;
        auto* a = new Probe("a", &j);
        auto* b = new Probe("b", &j);
        check(kez->objects.count() == before + 2 && kez->objects.tail == b, "both listed in order");
        // An object made during the walk is appended and visited by it.
        Probe* late = nullptr;
        a->onFocusLost = [&](Probe*) { late = new Probe("late", &j); };
        kez->objects.forEach(&KezBase::onApplicationFocusLost);
        check(late && j.back() == "lost late", "late object visited");
        a->append(late);
        delete a;  // takes `late` with it
        check(kez->objects.count() == before + 1 && kez->objects.tail == b, "a and late unlisted");
        delete b;
        check(kez->objects.count() == before, "all unlisted");
        delete kez;
        std::exit(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- TimedState ----

namespace {
// Remembers how often the hook ran and the state and time in state it saw.
struct StateRecorder : TimedState {
  void onStateChange() override {
    ++hooks;
    seenState = state;
    seenTime = timeInState;
  }
  int hooks = 0;
  int32_t seenState = -1;
  double seenTime = -1.0;
};

// One scripted step, followed by the state and the hook count expected after it.
struct Step {
  char op;  // 's' setState, 'f' setState with force, 't' tick
  int32_t value;  // state for 's'/'f'
  double seconds;  // delay for 's'/'f', frame time for 't'
  int32_t expectState;
  int expectHooks;
};

struct StateCase {
  const char* name;
  std::vector<Step> steps;
};
}  // namespace

TEST(TimedState, DelayedChangesAndTheHook) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Traced: in "0.03 s in frames of 0.02 s" the first frame reaches 0.02, short of the delay, and
  // the second reaches 0.04, so the change lands there; in the repeated request, the 2.0 delay
  // holds and 10.0 is dropped.
  const StateCase cases[] = {
      {"the state already pending is ignored unless forced", {{'s', 0, 0.0, 0, 0}, {'f', 0, 0.0, 0, 1}}},
      {"a repeated request keeps the first delay",
       {{'s', 5, 2.0, 0, 0}, {'s', 5, 10.0, 0, 0}, {'t', 0, 1.0, 0, 0}, {'t', 0, 1.0, 5, 1}, {'t', 0, 20.0, 5, 1}}},
      {"a newer request replaces the pending one",
       {{'s', 5, 2.0, 0, 0}, {'s', 6, 1.0, 0, 0}, {'t', 0, 1.0, 6, 1}, {'t', 0, 5.0, 6, 1}}},
      {"0.03 s in frames of 0.02 s", {{'s', 1, 0.03, 0, 0}, {'t', 0, 0.02, 0, 0}, {'t', 0, 0.02, 1, 1}, {'t', 0, 0.02, 1, 1}}},
      {"zero and negative delays apply at once", {{'s', 2, -1.0, 2, 1}, {'s', 3, 0.0, 3, 2}}},
      {"a delay that is not a number never applies", {{'s', 4, nan, 0, 0}, {'t', 0, 100.0, 0, 0}}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateRecorder r;
    int n = 0;
    for (const Step& s : c.steps) {
      // Only the frame time varies; every tick is given time 0.
      if (s.op == 't') r.tick(0.0, s.seconds);
      else r.setState(s.value, s.seconds, s.op == 'f');
      EXPECT_EQ(r.state, s.expectState) << "step " << n;
      EXPECT_EQ(r.hooks, s.expectHooks) << "step " << n;
      ++n;
    }
  }
}

TEST(TimedState, HookSeesTheNewStateAndTimeResetsWithoutOvershoot) {
  StateRecorder r;
  // Time in state accumulates frame times while no change is pending.
  r.tick(0.0, 3.0);
  EXPECT_DOUBLE_EQ(r.timeInState, 3.0);
  r.setState(8, 0.5);
  r.tick(0.0, 0.8);  // due in the middle of the frame
  EXPECT_EQ(r.hooks, 1);
  EXPECT_EQ(r.seenState, 8);
  // The time is zero when the hook sees the new state: the 0.3 s left over after the 0.5 s delay
  // is not carried into the new state.
  EXPECT_EQ(r.seenTime, 0.0);
  EXPECT_EQ(r.timeInState, 0.0);
  // Counting restarts from that zero.
  r.tick(0.0, 0.25);
  EXPECT_DOUBLE_EQ(r.timeInState, 0.25);
  // A zero delay applies inside setState, hook included, with no tick.
  r.setState(9, 0.0);
  EXPECT_EQ(r.seenState, 9);
  EXPECT_EQ(r.seenTime, 0.0);
}

// ---- KezBase ----

TEST(KezBase, TicksOwnStateThenChildrenInOrder) {
  Journal j;
  Probe root("root", &j);
  auto* a = new Probe("a", &j);
  auto* b = new Probe("b", &j);
  root.addChild(a);
  root.addChild(b);
  a->addChild(new Probe("a1", &j));
  root.setState(1, 0.5);
  // The change becomes due at exactly 0.5 s, so the hook fires during this tick, after the root's
  // own entry and before any child, and the children follow depth first.
  root.tick(0.0, 0.5);
  EXPECT_EQ(j, (Journal{"tick root", "state root 1", "tick a", "tick a1", "tick b"}));
  j.clear();
  root.render();
  EXPECT_EQ(j, (Journal{"render root", "render a", "render a1", "render b"}));
  // A fresh object is visible, does not skip visibility, and carries -1, the id of an unregistered
  // object.
  EXPECT_EQ(root.getClassInfo(), &KezBase::classInfo);
  EXPECT_EQ(root.bVisible, 1);
  EXPECT_EQ(root.bSkipVisibility, 0);
  EXPECT_EQ(root.objectUID, -1);
}

TEST(KezBase, ChildRemovedDuringTickOrRender) {
  Journal j;
  Probe root("root", &j);
  auto* a = new Probe("a", &j);
  auto* b = new Probe("b", &j);
  auto* c = new Probe("c", &j);
  for (Probe* p : {a, b, c}) root.addChild(p);
  // b marks itself during its own tick; the parent deletes it as soon as that tick returns and
  // then goes on to c in the same pass.
  b->onTick = [](Probe* self) { self->deleteMe = 1; };
  root.tick(0.0, 0.01);
  // b goes right after its own tick, and c is still ticked in the same pass.
  EXPECT_EQ(j, (Journal{"tick root", "tick a", "tick b", "~b", "tick c"}));
  j.clear();
  // a and c both mark themselves during render; b is already gone, so the root ends with no
  // children.
  c->onRender = [](Probe* self) { self->deleteMe = 1; };
  a->onRender = [](Probe* self) { self->deleteMe = 1; };
  root.render();
  EXPECT_EQ(j, (Journal{"render root", "render a", "~a", "render c", "~c"}));
  EXPECT_EQ(root.count(), 0u);
}

TEST(KezBase, DeleteChildrenAndChildQuery) {
  Journal j;
  Probe root("root", &j);
  for (const char* n : {"a", "b", "c"}) root.addChild(new Probe(n, &j));
  // childAt(1) is b, the only child that answers 7.
  static_cast<Probe*>(root.childAt(1))->answer = 7;
  EXPECT_TRUE(root.childQuery(7));
  EXPECT_EQ(j, (Journal{"query root", "query c", "query b"}));  // last to first, stops at the answer
  j.clear();
  EXPECT_FALSE(root.childQuery(3));
  // No child matches 3, so the root and all three children are asked.
  EXPECT_EQ(j.size(), 4u);
  j.clear();
  root.deleteChildren();
  EXPECT_EQ(j, (Journal{"~c", "~b", "~a"}));
}

TEST(KezBase, DeletionRuleFollowsTheRole) {
  Journal j;
  FakeNetwork net;
  NetworkScope scope(&net);
  Probe root("root", &j);
  auto* a = new Probe("a", &j);
  a->objectUID = 4;
  root.addChild(a);
  a->deleteMe = 1;
  // With no role active even a registered child is deleted directly, with no network call.
  root.tick(0.0, 0.0);  // no role current: deleted here
  EXPECT_TRUE(net.calls.empty());
  EXPECT_EQ(j.back(), "~a");

  net.active = true;
  auto* b = new Probe("b", &j);
  auto* local = new Probe("local", &j);
  b->objectUID = 9;
  root.addChild(b);
  root.addChild(local);
  // Only b carries an id, so only b goes through destroyObject; local, still at -1, is deleted
  // with no call.
  b->deleteMe = local->deleteMe = 1;
  root.render();
  EXPECT_EQ(net.calls, (std::vector<std::string>{"destroy 9"}));
  EXPECT_EQ(root.count(), 0u);

  // A dying parent sends its registered children through the destroy call.
  net.calls.clear();
  j.clear();
  auto* parent = new Probe("parent", &j);
  for (int uid : {5, 6}) {
    auto* c = new Probe("c" + std::to_string(uid), &j);
    c->objectUID = uid;
    parent->addChild(c);
  }
  // The parent itself is unregistered and may be deleted directly; its registered children go
  // through destroyObject from last to first, after the parent's own destructor body.
  delete parent;
  EXPECT_EQ(net.calls, (std::vector<std::string>{"destroy 6", "destroy 5"}));
  EXPECT_EQ(j, (Journal{"~parent", "~c6", "~c5"}));
}

TEST(KezBaseDeathTest, DeletingARegisteredObjectDuringARoleIsFatal) {
  // Exit code 255 and the exact message format are what the fatal error produces when a registered
  // object is deleted during an active role.
  EngineSandbox sandbox;
  EXPECT_EXIT(
      {
        static FakeNetwork net;
        net.active = true;
        KezBase::network = &net;
        auto* o = new KezBase();
        o->objectUID = 12;
        delete o;
      },
      ::testing::ExitedWithCode(255),
      "^Error: Deletion of registered object 12 is not allowed \\(use NETDELETE instead\\)\\.\n Function: "
      "KezBase::~KezBase\\(\\)\n File: engine.KezBase\n");
}

// No network is set, so every net call acts on this machine at once.
TEST(KezBase, TreeAndStateChangesRunHereWithoutANetwork) {
  Journal j;
  Probe root("root", &j), other("other", &j);
  auto* a = new Probe("a", &j);
  auto* b = new Probe("b", &j);
  root.netAddChild(a);
  root.netAddChild(b);
  EXPECT_EQ(root.count(), 2u);
  root.netRemoveChild(a);
  other.netAddChild(a);
  EXPECT_EQ(a->parent, &other);
  // With no network, netActivate runs the replication hook here.
  root.netActivate();
  EXPECT_EQ(j.back(), "activate root");

  root.tick(0.0, 2.0);
  j.clear();
  root.netForceState(7);  // no hook, time in state keeps counting
  EXPECT_EQ(root.state, 7);
  // Forcing leaves nothing pending.
  EXPECT_EQ(root.pendingState, 0);
  EXPECT_DOUBLE_EQ(root.timeInState, 2.0);
  EXPECT_TRUE(j.empty());

  // A zero delay applies at once and runs the hook.
  root.netSetState(3, 0.0);
  EXPECT_EQ(root.state, 3);
  EXPECT_EQ(j, (Journal{"state root 3"}));
  // Traced: a 1.5 s delay is still pending after 1.0 s and applies once the next 0.5 s frame
  // brings the total to 1.5 s.
  root.netSetState(4, 1.5);
  EXPECT_EQ(root.state, 3);
  root.tick(0.0, 1.0);
  EXPECT_EQ(root.state, 3);
  root.tick(0.0, 0.5);
  EXPECT_EQ(root.state, 4);

  // a moved to other, so b is the only child left to delete.
  root.netDeleteChildren();
  EXPECT_EQ(root.count(), 0u);
  EXPECT_EQ(j.back(), "~b");
}

TEST(KezBase, TreeAndStateChangesGoThroughTheNetwork) {
  Journal j;
  FakeNetwork net;
  NetworkScope scope(&net);
  Probe root("root", &j);
  auto* a = new Probe("a", &j);
  root.netAddChild(a);
  root.netRemoveChild(a);
  root.netAddChild(a);
  root.netActivate();
  root.netForceState(2);
  root.netSetState(3, 0.0);
  root.netSetState(5, 1.0);  // no role current: this machine runs the delay
  net.active = true;
  root.netSetState(6, 1.0);  // the role decides
  root.netDeleteChildren();
  // Each call appears once in the order it was made, and with a role active netSetState sends the
  // request and then also hands it to setStateForRole.
  EXPECT_EQ(net.calls, (std::vector<std::string>{"addChild", "removeChild", "addChild", "activate", "forceState 2",
                                                 "setState 3", "setState 5", "setState 6", "forRole 6",
                                                 "deleteChildren"}));
  // The forced 2 was only recorded, and 3 applied at once through local_setState with no delay; 5
  // and 6 are still waiting.
  EXPECT_EQ(root.state, 3);
  // The request for 6 replaced the pending 5, and setStateForRole left the pending 6 as it was.
  EXPECT_EQ(root.pendingState, 6);
  EXPECT_EQ(root.count(), 0u);
}
