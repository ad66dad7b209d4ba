// The network layer's checks of what the world may hold and draw, seen with
// classes of the test's own: the rules a higher layer registers are asked,
// and without one an object draws only its children and no screen may join
// the world.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Context.h"
#include "engine/KezBase.h"
#include "game/net/KezBaseRPC.h"

namespace {
// An object that draws another through a reference, as a ship its weapon.
struct Holder : KezBase {
  KezBase* held = nullptr;
};

void holderReferences(const KezBase* o, const std::function<void(const KezBase*)>& visit) {
  if (auto* h = dynamic_cast<const Holder*>(o)) visit(h->held);
}

// Registered once for the whole binary: it knows only Holder.
const bool registered = [] {
  addDrawnReferences(&holderReferences);
  return true;
}();
}  // namespace

TEST(ObjectRules, ChildrenAloneCloseALoop) {
  KezBase parent;
  auto* child = new KezBase();
  auto* grandchild = new KezBase();
  parent.append(child);
  child->append(grandchild);
  EXPECT_TRUE(drawingWouldLoop(grandchild, &parent));
  EXPECT_TRUE(drawingWouldLoop(&parent, &parent));
  EXPECT_FALSE(drawingWouldLoop(&parent, grandchild));
  EXPECT_FALSE(drawingWouldLoop(nullptr, &parent));
}

TEST(ObjectRules, AReferenceNamedByARegisteredRuleClosesALoop) {
  ASSERT_TRUE(registered);
  Holder weapon;
  KezBase ship;
  auto* part = new KezBase();
  ship.append(part);
  // Nothing draws the ship yet.
  EXPECT_FALSE(drawingWouldLoop(&ship, &weapon));
  weapon.held = &ship;
  EXPECT_TRUE(drawingWouldLoop(&ship, &weapon));
  EXPECT_TRUE(drawingWouldLoop(part, &weapon));
  // A child draws nothing of its parent.
  auto* plain = new KezBase();
  weapon.append(plain);
  EXPECT_FALSE(drawingWouldLoop(&weapon, plain));
  // Two holders drawing each other end the walk.
  Holder a, b;
  a.held = &b;
  b.held = &a;
  EXPECT_TRUE(drawingWouldLoop(&a, &b));
}

TEST(ObjectRules, TheWorldHoldsAnyObjectButAScreenNoRuleAllows) {
  KezBase parent;
  KezBase object;
  Context screen;
  EXPECT_TRUE(worldMayHold(&parent, &object));
  // The game's rule allows only its own screens, under their own parents.
  EXPECT_FALSE(worldMayHold(&parent, &screen));
}
