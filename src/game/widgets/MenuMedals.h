#pragma once
#include <string>

#include "engine/Renderable.h"

// One career medal on the medals screen: up to three stacked copies of the
// medal (or a silhouette darkening to half-transparent black when it was
// never won), the count when won more than once, and its name and
// description while the pointer has rested on it for a quarter second. The
// medal itself is not drawn, only its copies, which move and scale with it.
class MenuMedals : public Renderable {
 public:
  // Medal 0 to 12 at (x, y, z); a count below 0 counts as 0.
  MenuMedals(int32_t medal, float x, float y, float z, int32_t count);

  void tick(double time, double dt) override;
  void render() override;
  // Every copy's post matrix follows the medal's world matrix.
  void onTransformChanged() override;

  std::string name;
  std::string description;
  int32_t medal = 0;
  double highlight = 1.0;
  int32_t count = 0;
};
