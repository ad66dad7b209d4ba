// The weapons' kit for the players' ships: installed before any test runs,
// and what it makes is the weapons' own classes behind the ship's view.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "game/play/ShipKit.h"
#include "game/weapons/ExhaustSpaceship.h"
#include "game/weapons/MissileLauncherPlayer.h"
#include "game/weapons/Ring.h"
#include "game/weapons/Weapon.h"

TEST(WeaponsShipKit, IsInstalledAndMakesEveryWeaponTypeByItsNumber) {
  const ShipKit* kit = ShipKit::installed;
  ASSERT_NE(kit, nullptr);
  struct Case {
    int32_t type;
    const char* key;  // the registered class
  } cases[] = {{0, "_01ccd54f"}, {1, "_04ad0335"}, {2, "_d14f0981"}, {3, "_e06a1570"},
               {4, "_5a7f79ce"}, {5, "_05424628"}, {6, "_91f7945c"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_TRUE(kit->canMakeWeapon(c.type));
    std::unique_ptr<ShipWeapon> gun(kit->makeWeapon(c.type));
    ASSERT_NE(dynamic_cast<Weapon*>(gun.get()), nullptr);
    EXPECT_EQ(gun->getClassInfo()->name, c.key);
    EXPECT_EQ(gun->weaponType(), c.type);
    EXPECT_EQ(gun->weaponLevel(), -1);  // no level until the ship sets one
  }
  for (int32_t type : {-1, 7, 8, INT_MIN, INT_MAX}) EXPECT_FALSE(kit->canMakeWeapon(type)) << type;
}

TEST(WeaponsShipKit, MakesTheLauncherAndFlameTheShipCarries) {
  const ShipKit* kit = ShipKit::installed;
  ASSERT_NE(kit, nullptr);
  ShipLauncher* launcher = kit->makeLauncher();
  ASSERT_NE(launcher, nullptr);
  std::unique_ptr<GameObject> object(launcher->launcherObject());
  auto* player = dynamic_cast<MissileLauncherPlayer*>(object.get());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(static_cast<ShipLauncher*>(player), launcher);  // the same object, seen two ways
  std::unique_ptr<ShipExhaust> flame(kit->makeExhaust());
  EXPECT_NE(dynamic_cast<ExhaustSpaceship*>(flame.get()), nullptr);
}

TEST(WeaponsShipKit, TheArrivalRingShieldsTheShipAndIsDrawnAboveIt) {
  Ring ring;
  ShipAttachment& attached = ring;
  EXPECT_EQ(attached.shieldsOwner, 1);
  EXPECT_EQ(attached.drawBeneathOwner, 0);
}
