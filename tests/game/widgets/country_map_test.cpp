/*
 * Tests the country table, the world map's sphere math and pin, and the country chooser menu item.
 * The table entries must have unique two-letter codes and coordinates in degrees within range. The
 * map's angleToPoint and pointToAngles, which work in radians, must round-trip and give finite
 * angles for degenerate points. The pin test places a pin from a location vector and compares
 * where it lands with fractions of the half-scaled map image. The chooser tests step the bound int
 * value and type keys through the test game, then read the chosen record and the global
 * configuration it writes.
 */
#include <cmath>
#include <cstring>
#include <numbers>

#include "support/MenuTestKit.h"
#include "engine/Skin.h"
#include "game/widgets/CountryTable.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuCountry.h"
#include "game/widgets/WorldMap.h"
#include "support/Angles.h"

using namespace InputCodes;

namespace {


TEST(CountryTable, CodesAreUniqueAndEveryPointLiesOnTheGlobe) {
  auto table = countryTable();
  ASSERT_EQ(table.size(), size_t(COUNTRY_COUNT));
  EXPECT_STREQ(table[0].code, "--");
  struct Fixed {
    int index;
    const char* code;
    float latitude, longitude;
  };
  for (const Fixed& f : {Fixed{8, "AQ", -80.00f, 0.00f}, Fixed{13, "AU", -34.75f, 149.13f}, Fixed{74, "FR", 48.83f, 2.33f},
                         Fixed{82, "DE", 52.50f, 13.41f}, Fixed{109, "JP", 36.00f, 138.00f},
                         Fixed{225, "US", 40.51f, -76.96f}, Fixed{239, "ZW", -16.28f, 31.03f}}) {
    EXPECT_STREQ(table[size_t(f.index)].code, f.code);
    EXPECT_EQ(table[size_t(f.index)].latitude, f.latitude);
    EXPECT_EQ(table[size_t(f.index)].longitude, f.longitude);
  }
  // Every entry must have a two-letter code and coordinates within ±90 and ±180 degrees, including
  // "--" at index 0. The inner loop compares each code with all earlier ones, so any duplicate
  // fails.
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(std::strlen(table[i].code), 2u) << i;
    EXPECT_LE(std::fabs(table[i].latitude), 90.0f) << table[i].code;
    EXPECT_LE(std::fabs(table[i].longitude), 180.0f) << table[i].code;
    for (size_t j = 0; j < i; ++j) EXPECT_STRNE(table[i].code, table[j].code);
  }
}

TEST(WorldMapMath, AnglesAndPointsRoundTrip) {
  struct Case {
    float longitude, latitude;
    Vector3 point;
  };
  // Longitude 0 and latitude 0 face -z, and longitude pi/2 turns to +x. So x = cos(lat)·sin(lon),
  // y = sin(lat) and z = -cos(lat)·cos(lon), as the last two cases spell out.
  const Case cases[] = {
      {0.0f, 0.0f, Vector3(0, 0, -1)},
      {PI / 2, 0.0f, Vector3(1, 0, 0)},
      {-PI / 2, 0.0f, Vector3(-1, 0, 0)},
      {0.0f, PI / 2, Vector3(0, 1, 0)},
      {0.3f, -0.7f, Vector3(std::cos(-0.7f) * std::sin(0.3f), std::sin(-0.7f), -std::cos(-0.7f) * std::cos(0.3f))},
      {-2.5f, 1.2f, Vector3(std::cos(1.2f) * std::sin(-2.5f), std::sin(1.2f), -std::cos(1.2f) * std::cos(-2.5f))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.longitude);
    Vector3 p = WorldMap::angleToPoint(c.longitude, c.latitude);
    EXPECT_NEAR(p.x, c.point.x, 1e-6f);
    EXPECT_NEAR(p.y, c.point.y, 1e-6f);
    EXPECT_NEAR(p.z, c.point.z, 1e-6f);
    float longitude = 9, latitude = 9;
    WorldMap::pointToAngles(p, longitude, latitude);
    // At a pole cos(latitude) is zero, so x and z vanish and longitude is undefined. Only latitude
    // is compared there.
    if (std::fabs(c.latitude) < PI / 2 - 1e-3f) {
      EXPECT_NEAR(longitude, c.longitude, 1e-5f);
    }
    EXPECT_NEAR(latitude, c.latitude, 1e-3f);
  }
  // The date line: pi and -pi are one meridian.
  for (float edge : {PI, -PI}) {
    // A point made from either edge comes back with longitude +pi or -pi, so only the magnitude is
    // compared.
    float longitude = 0, latitude = 9;
    WorldMap::pointToAngles(WorldMap::angleToPoint(edge, 0.0f), longitude, latitude);
    EXPECT_NEAR(std::fabs(longitude), PI, 1e-5f);
    EXPECT_NEAR(latitude, 0.0f, 1e-6f);
  }
}

TEST(WorldMapMath, HostileLocationsGiveAnglesOnTheGlobe) {
  const float nan = std::nanf(""), inf = INFINITY;
  struct Case {
    Vector3 location;
    float longitude, latitude;
  };
  // The origin, NaN and infinity must all give 0,0. A y just above 1, or one of -5, must clamp
  // latitude to ±pi/2 rather than leaving the range.
  const Case cases[] = {
      {Vector3(0, 0, 0), 0.0f, 0.0f},         {Vector3(nan, 0, -1), 0.0f, 0.0f},
      {Vector3(0, inf, 0), 0.0f, 0.0f},       {Vector3(0, 1.0000001f, 0), PI / 2, PI / 2},
      {Vector3(0, -5.0f, 0), PI / 2, -PI / 2},
  };
  for (const Case& c : cases) {
    float longitude = 9, latitude = 9;
    WorldMap::pointToAngles(c.location, longitude, latitude);
    EXPECT_TRUE(std::isfinite(longitude) && std::isfinite(latitude));
    EXPECT_NEAR(latitude, c.latitude, 1e-6f);
    // For a nonzero point on the y axis longitude is arbitrary, so only latitude is checked. The
    // origin is not skipped and must give longitude 0.
    if (c.location.x == 0.0f && c.location.z == 0.0f && std::isfinite(c.location.y) && c.location.y != 0.0f) continue;
    EXPECT_NEAR(longitude, c.longitude, 1e-6f);
  }
}

using WorldMapTest = MenuTest;

TEST_F(WorldMapTest, PinLandsWhereTheLocationLiesOnTheMap) {
  loadStandInResources({"worldmap", "pushpin"});
  auto* map = new WorldMap(20, -10, 0, 0.5f, 2);
  screen->append(map);
  const float w = map->image->width, h = map->image->height;
  struct Case {
    Vector3 location;
    float fx, fy;  // fractions of the map's width and height from its left and bottom
  };
  const float nan = std::nanf("");
  // Location x=1 is longitude pi/2 and gives fx 0.75, so longitude -pi..pi spreads across the
  // map's width. Straight up gives fy 1 and fx 0.75, matching the pole longitude of pi/2 asserted
  // above.
  const Case cases[] = {
      {Vector3(0, 0, -1), 0.5f, 0.5f},          {Vector3(1, 0, 0), 0.75f, 0.5f},
      {Vector3(3, 0, 0), 0.75f, 0.5f},          // normalised first
      {Vector3(0, 0, 0), 0.5f, 0.5f},           {Vector3(nan, nan, nan), 0.5f, 0.5f},
      {Vector3(0, 1e30f, 0), 0.75f, 1.0f},      // straight up, whatever the length
      {Vector3(-1, 0, 0), 0.25f, 0.5f},
  };
  for (const Case& c : cases) {
    map->placePin(c.location);
    Vector3 pin = *map->pin->getPosition();
    // The map stands at (20,-10) at scale 0.5, so a fraction f lands at the centre plus (f -
    // 0.5)·size·0.5. For example, fx 0.75 gives 20 + 0.25·w·0.5.
    EXPECT_NEAR(pin.x, 20 + (c.fx - 0.5f) * w * 0.5f, 1e-3f);
    EXPECT_NEAR(pin.y, -10 + (c.fy - 0.5f) * h * 0.5f, 1e-3f);
  }
  // On the meridian of pi the pin stands at the right edge or the left one.
  map->placePin(WorldMap::angleToPoint(PI, 0.0f));
  // Pi and -pi are one meridian, so the pin may stand at either edge, a quarter of the width from
  // the centre at half scale.
  EXPECT_NEAR(std::fabs(map->pin->getPosition()->x - 20), w * 0.25f, 1e-2f);
  map->placePin(WorldMap::angleToPoint(PI / 2, 0.0f));
  game.runFrames(1);
  std::string path = shotNext("worldmap.bmp");
  game.runFrames(1);
  EXPECT_TRUE(Picture(path).ok);
}

class CountryTest : public MenuTest {
 protected:
  MenuCountry* chooser(int32_t* value) {
    auto* c = new MenuCountry(0, 0, 0, "Country", "", value);
    screen->append(c);
    return c;
  }
  std::string code(const MenuCountry* c) { return c->getCountry().code; }
  // Shift is held over the frame of the key press and released a frame later. Three frames run so
  // both the press and the release are processed before the caller checks.
  void type(int keyCode, bool shift = false) {
    if (shift) game.keyDown(game.frame(), DIK_LSHIFT);
    game.keyPress(game.frame() + 1, keyCode);
    if (shift) game.keyUp(game.frame() + 2, DIK_LSHIFT);
    game.runFrames(3);
  }
};

TEST_F(CountryTest, DisplayOrderIsByCodeAndValueZeroIsNotSpecified) {
  int32_t v = 0;
  MenuCountry* c = chooser(&v);
  auto table = countryTable();
  EXPECT_STREQ(table[size_t(MenuCountry::order[0])].code, "--");
  EXPECT_STREQ(table[size_t(MenuCountry::order[1])].code, "AD");
  EXPECT_STREQ(table[size_t(MenuCountry::order[2])].code, "AE");
  // The order lists table indices by strictly ascending code. "--" comes first because '-' sorts
  // before letters.
  for (int i = 1; i < COUNTRY_COUNT; ++i)
    EXPECT_LT(std::strcmp(table[size_t(MenuCountry::order[i - 1])].code, table[size_t(MenuCountry::order[i])].code), 0);
  EXPECT_EQ(code(c), "--");
  EXPECT_EQ(std::string(menuText(COUNTRY_NAME_TEXT + MenuCountry::order[0])), "not specified");
  pointAt(300, 250);
  game.runFrames(1);
  std::string path = shotNext("country.bmp");
  game.runFrames(1);
  EXPECT_TRUE(Picture(path).ok);
}

TEST_F(CountryTest, TypedLetterMovesToTheNextCodeWithItAndSetsTheRecord) {
  int32_t v = 0;
  MenuCountry* c = chooser(&v);
  while (code(c) != "FX") ++v;
  const int32_t fx = v;
  // The pointer must rest on the chooser at the origin for typed letters to reach it.
  pointAt(0, 0);
  game.runFrames(1);
  type(DIK_G);
  EXPECT_EQ(code(c), "GA");
  EXPECT_TRUE(c->wasClicked());
  Configuration& record = global->configuration;
  EXPECT_EQ(std::string(record.countryCode, 2), "GA");
  const CountryRecord& ga = c->getCountry();
  // The stored map position is the record's degrees turned to radians (longitude/180·pi,
  // latitude/90·pi/2) and passed through angleToPoint.
  Vector3 expected = WorldMap::angleToPoint(ga.longitude * (1.0f / 180.0f) * PI, ga.latitude * (1.0f / 90.0f) * (PI / 2));
  EXPECT_EQ(record.mapPosition, expected);

  // A capital finds nothing (codes are compared lower-cased), a letter no code
  // begins with neither; both still count as a choice.
  type(DIK_G, true);
  EXPECT_EQ(code(c), "GA");
  EXPECT_TRUE(c->wasClicked());
  type(DIK_X);
  EXPECT_EQ(code(c), "GA");
  EXPECT_TRUE(c->wasClicked());
  // Wrapping from the end: "ZW" is last, the next "A" code is "AD".
  while (code(c) != "ZW") ++v;
  type(DIK_A);
  EXPECT_EQ(code(c), "AD");
  EXPECT_TRUE(c->wasClicked());
  // Off the chooser, letters do nothing.
  pointAt(300, 250);
  game.runFrames(1);
  // Setting the value directly changes the shown code without a click, so wasClicked stays false
  // after the ignored letter.
  v = fx;
  type(DIK_G);
  EXPECT_EQ(code(c), "FX");
  EXPECT_FALSE(c->wasClicked());
}

}  // namespace
