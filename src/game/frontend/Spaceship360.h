#pragma once
#include "engine/Renderable.h"
#include "game/core/InterpolatedValue.h"
#include "game/weapons/ExhaustSpaceship.h"

class Texture;

// The hero's ship of the story scenes, able to face any direction: its frame
// set covers half a turn, the other half is drawn mirrored; its exhaust sits
// behind it and burns with the thrust. Scenes write `heading` (radians, 0
// faces +x), place and scale it with the ordinary setters and steer `thrust`
// (0.25 idles, 1.0 is full thrust). Has no image of its own.
class Spaceship360 : public Renderable {
 public:
  Spaceship360();
  ClassInfo* getClassInfo() const override { return &Renderable::classInfo; }

  // The thrust, the heading wrapped into [0, 2 pi), the frame and its
  // mirroring, then the exhaust placed, sized and ticked.
  void tick(double time, double dt) override;
  // The exhaust, then the ship.
  void render() override;

  // Linear, 4 per second, clamped; starts at 1.
  InterpolatedValue thrust{0, 4.0f, true, false};
  float heading = 0.0f;
  Texture* frames = nullptr;
  Renderable ship;
  ExhaustSpaceship exhaust;
};
