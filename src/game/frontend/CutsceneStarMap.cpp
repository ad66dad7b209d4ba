/*
 * Loads the journey route from a fixed table of points and tangents into a Bézier path. It sets
 * the distance of every chapter along it and adds the galaxy as the first prop. Subclasses read
 * `route` and `chapterDistance` after this constructor has run.
 */
#include "game/frontend/CutsceneStarMap.h"

#include "game/widgets/Galaxy.h"

namespace {

struct RoutePoint {
  float x, y, tx, ty;
};

// The route drawn on the map, scaled into world units.
constexpr RoutePoint ROUTE[] = {
    {312.5f, 234.375f, -65.625f, 50.0f},     {115.625f, 187.5f, 34.375f, -84.375f},
    {331.25f, 175.0f, -150.0f, 93.75f},      {46.875f, -53.125f, -137.5f, -18.75f},
    {21.875f, 156.25f, 181.25f, 25.0f},      {146.875f, -65.625f, -93.75f, -34.375f},
    {-31.25f, -134.375f, -71.875f, 96.875f}, {-312.5f, 31.25f, -43.75f, 187.5f},
    {-168.75f, 100.0f, -121.875f, -109.375f}, {-34.375f, 196.875f, 153.125f, -100.0f},
    {-193.75f, -25.0f, -31.25f, 106.25f},    {34.375f, 40.625f, 128.125f, -34.375f},
    {221.875f, 56.25f, 90.625f, -65.625f},   {256.25f, -178.125f, -87.5f, 103.125f},
    {-12.5f, -212.5f, -59.375f, 134.375f},   {-156.25f, -259.375f, 121.875f, -6.25f},
    {-302.5f, -196.0f, -113.125f, -219.625f},
};

// Where chapters 2 to 11 begin along the route.
constexpr float CHAPTER_STARTS[] = {734.0f, 1095.0f, 1775.0f, 2120.0f, 2400.0f,
                                    3000.0f, 3500.0f, 3940.0f, 4420.0f, 4720.0f};

}  // namespace

CutsceneStarMap::CutsceneStarMap() {
  for (const RoutePoint& p : ROUTE) route.addPoint(p.x, p.y, 0.0f, p.tx, p.ty, 0.0f);
  // Chapters 0 and 1 both start at distance 0. Chapter k from 2 to 11 takes table entry k - 2, so
  // chapter 2 starts at 734. The last entry is the route's full length, so k and k + 1 bound
  // chapter k.
  chapterDistance[0] = chapterDistance[1] = 0.0f;
  for (int32_t k = 2; k < CHAPTERS; ++k) chapterDistance[k] = CHAPTER_STARTS[k - 2];
  chapterDistance[CHAPTERS] = route.length;
  bubbleLayer->append(new Galaxy());
}
