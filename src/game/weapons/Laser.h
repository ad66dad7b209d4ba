#pragma once
#include <cstdint>

#include "engine/Renderable.h"

class Quad;

// The flash of one laser pulse: a band of the "laser" sheet's frame `level`
// from the muzzle along `angle`, `length` long, whose pattern flows along the
// beam, with a flare at each end. The flares shrink away flickering and the
// band fades out; after 0.2 s the flash asks to be deleted. A local effect:
// it registers nothing.
class Laser : public Renderable {
 public:
  static constexpr double LIFE = 0.2;

  Laser(float x, float y, float z, float length, float angle, int32_t level);
  ~Laser() override;

  // Age taken before this tick's advance.
  void tick(double time, double dt) override;
  // The band, then the flares.
  void render() override;

  // (level + 1) x 0.5.
  float widthScale;
  Renderable* muzzleFlare = nullptr;
  Renderable* endFlare = nullptr;

 protected:
  Laser(const char* sheetName, const char* flareName, float x, float y, float z, float length, float angle,
        int32_t level);

 private:
  void build(const char* sheetName, const char* flareName, float length, float angle, int32_t level);
  Quad* band() const;
};
