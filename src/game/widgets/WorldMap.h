#pragma once
#include <cstdint>

#include "engine/Renderable.h"

// A world map ("worldmap:0", an equirectangular picture of the whole globe:
// its width spans longitudes -pi to pi from left to right, its height
// latitudes -pi/2 to pi/2 from bottom to top) with one pushpin, and the
// conversions between a location vector and its angles. The location is a
// unit vector: longitude l and latitude p (radians) give
// (cos p sin l, sin p, -cos p cos l); (0, 0, -1) is longitude 0, latitude 0.
class WorldMap : public Renderable {
 public:
  // The map at (x, y, z) scaled by `scale` in x and y, with a pin of frame
  // `pinFrame` of "pushpin" as its child.
  WorldMap(float x, float y, float z, float scale, int32_t pinFrame);

  // The location vector of a longitude and latitude (radians).
  static Vector3 angleToPoint(float longitude, float latitude);
  // The longitude (-pi to pi) and latitude (-pi/2 to pi/2) of a location.
  // A zero or non-finite vector counts as (0, 0, -1); the latitude of a vector
  // that is not of unit length is taken with its y held to [-1, 1].
  static void pointToAngles(const Vector3& location, float& longitude, float& latitude);
  // Moves the pin onto the location (normalised first).
  void placePin(const Vector3& location);

  // The map, then the pin.
  void render() override;

  Renderable* pin = nullptr;  // a child of the map
};
