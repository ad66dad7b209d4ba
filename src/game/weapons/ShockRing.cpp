#include "game/weapons/ShockRing.h"

#include <algorithm>

#include "engine/GameServices.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/RingStripMesh.h"

ShockRing::ShockRing(float x, float y, float z, uint32_t colour, float radius, double lag, double rate)
    : mesh(new RingStripMesh(getDetailLevelOption() != 0 ? 64 : 32)), radius(radius), lag(lag), rate(rate) {
  mesh->setColours(EffectKit::frame("ring2:0"), 6.0f);
  bOwnsImage = 1;
  // The mesh grows every tick without a change of transform: the bounds
  // would lag behind it.
  bSkipVisibility = 1;
  this->colour = colour;
  const Vector3 at(x, y, z);
  setTransform(mesh, &at, nullptr, nullptr);
}

void ShockRing::tick(double time, double dt) {
  KezBase::tick(time, dt);
  const float t = float(rate * timeInState);
  const float p = std::clamp(t, 0.0f, 1.0f);
  // An empty lag range (lag 1) keeps the inner edge at the centre.
  mesh->build(p * radius, remapClamped(0.0f, radius, float(lag), 1.0f, t));
  const uint32_t alpha = uint32_t(255.0f - 255.0f * p * p);
  colour = (colour & 0x00FFFFFF) | (alpha << 24);
  if (t >= 1.0f) deleteMe = 1;
}
