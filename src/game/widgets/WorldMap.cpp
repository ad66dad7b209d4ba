/*
 * Shows a world map sprite with a push-pin child and converts between directions and map angles.
 * angleToPoint turns longitude and latitude into a direction. pointToAngles does the reverse, and
 * placePin normalises a direction, turns it into angles and maps those linearly onto the image.
 * The pin is positioned from the map's position and scale.x, so moving or rescaling the map needs
 * placePin called again.
 */
#include "game/widgets/WorldMap.h"

#include <cmath>
#include <numbers>

#include "engine/Kez.h"
#include "engine/Skin.h"
#include "game/widgets/FrontendServices.h"

namespace {
constexpr float PI = std::numbers::pi_v<float>;

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

WorldMap::WorldMap(float x, float y, float z, float scale, int32_t pinFrame) {
  setImage(menuSprite("worldmap:0"));
  setScale(scale, scale, 1.0f);
  setPosition(x, y, z);
  // The map keeps an inverse transform, refreshed by onTransformChanged.
  bHasInvXform = 1;
  onTransformChanged();
  pin = new Renderable();
  pin->setImage(menuSprite(Kez::format("pushpin:%d", int(pinFrame))));
  append(pin);
}

Vector3 WorldMap::angleToPoint(float longitude, float latitude) {
  Matrix4 turn = matrixRotationYawPitchRoll(-longitude, latitude, 0.0f);
  Vector3 point;
  // The rotation turns the forward vector (0, 0, −1); longitude 0 and latitude 0 give that vector
  // itself.
  transformCoord(point, Vector3(0.0f, 0.0f, -1.0f), turn);
  return point;
}

void WorldMap::pointToAngles(const Vector3& location, float& longitude, float& latitude) {
  Vector3 v = location;
  // A zero or non-finite input falls back to the forward vector.
  if (!finite(v) || (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)) v = Vector3(0.0f, 0.0f, -1.0f);
  // Forward (0, 0, −1) gives atan2(−1, 0) + π/2 = 0, matching angleToPoint. The wraps keep the
  // result in [−π, π].
  longitude = std::atan2(v.z, v.x) + PI / 2.0f;
  if (longitude > PI) longitude -= 2.0f * PI;
  if (longitude < -PI) longitude += 2.0f * PI;
  // The clamp keeps asin in its domain when y strays past ±1.
  float y = v.y < -1.0f ? -1.0f : v.y > 1.0f ? 1.0f : v.y;
  latitude = std::asin(y);
}

void WorldMap::placePin(const Vector3& location) {
  Vector3 v = location;
  float length = finite(v) ? vec3Length(v) : 0.0f;
  // A vector too long to measure (its length overflows) is scaled down first.
  if (std::isinf(length)) {
    float biggest = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
    // (3e38, 3e38, 0) overflows to an infinite length; divided by 3e38 it becomes (1, 1, 0),
    // length 1.414.
    v = Vector3(v.x / biggest, v.y / biggest, v.z / biggest);
    length = vec3Length(v);
  }
  v = length > 0.0f && std::isfinite(length) ? Vector3(v.x / length, v.y / length, v.z / length)
                                             : Vector3(0.0f, 0.0f, -1.0f);
  float longitude = 0.0f, latitude = 0.0f;
  pointToAngles(v, longitude, latitude);
  const float w = image ? image->width : 0.0f, h = image ? image->height : 0.0f;
  // Longitude −π to π maps to −w/2 to w/2 and latitude −π/2 to π/2 maps to −h/2 to h/2, so angles
  // 0, 0 land at the image centre.
  float px = (longitude + PI) / (2.0f * PI) * w - w / 2.0f;
  float py = (latitude + PI / 2.0f) / PI * h - h / 2.0f;
  // Both axes use scale.x, so this assumes the uniform scale set by the constructor.
  pin->setPosition(px * scale.x + position.x, py * scale.x + position.y, position.z);
}

void WorldMap::render() {
  // The map is drawn first; KezBase::render then draws the children, so the pin lands on top.
  Renderable::render();
  KezBase::render();
}
