#pragma once
#include "engine/Renderable.h"

class Texture;

// The splash of a broken egg, on the machine that draws it only: it plays
// the "eggBreak" frames once, in 0.67 to 1.33 s (a local draw), and then
// asks to be deleted.
class EggBreak : public Renderable {
 public:
  EggBreak(float x, float y, float z);
  void tick(double time, double dt) override;

  Texture* breakSkin = nullptr;
  float progress = 0.0f;
  float speed = 0.0f;
};
