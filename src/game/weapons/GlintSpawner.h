#pragma once
#include <cstdint>

#include "engine/KezBase.h"

// Scatters `count` Glints at once in a fan around (x, y, z), all with the
// same rate; draws nothing itself and deletes itself once its last glint is
// gone. Per glint: the fan's two draws, then the glint's own.
class GlintSpawner : public KezBase {
 public:
  GlintSpawner(int32_t count, float x, float y, float z, float distanceMin, float distanceMax, float direction,
               float spread, double rate);

  void tick(double time, double dt) override;
};
