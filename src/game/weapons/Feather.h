#pragma once
#include "engine/Renderable.h"

class Texture;

// A feather shed by a zorblet: it drifts from where it came loose to a point
// `distance` away at `angle` (eased, in one second), falls 64 units a second,
// sways ever wider as it ages and flutters through the frames of "feather"
// ever more slowly. Full size until 60 % of its life (1.5 to 3 s), then it
// shrinks to nothing and asks to be deleted. Never culled; no image until
// its first tick.
class Feather : public Renderable {
 public:
  Feather(float x, float y, float z, float angle, float distance);

  void tick(double time, double dt) override;

  Vector3 start;
  Vector3 end;
  double life;           // seconds
  double swayFrequency;  // radians a second
  double swayPhase;      // radians
  float size;
  Texture* sheet;        // not owned
  float flutterRate;     // cycles a second, either way round
  float flutter;         // 0..1: the place in the sheet
};
