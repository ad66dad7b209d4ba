#pragma once
#include "engine/Renderable.h"

class TaperQuad;

// An energy beam of the story scenes stretched between two points, thin at
// its ends and swelling in the middle, its texture streaming along it, with
// a flickering flare at each end. Scenes set `widthFactor` (2 for a thick
// beam) before setEnds. Owns its strip (the image) and, as children, its two
// flares, which it draws after itself but does not tick.
class TaperBeam : public Renderable {
 public:
  TaperBeam();
  ClassInfo* getClassInfo() const override { return &Renderable::classInfo; }

  // The beam from `start` to `end`: its length and widths, its middle as the
  // position, its direction as the angle, a flare on each end.
  void setEnds(const Vector3& start, const Vector3& end);
  // The texture streams on by `scrollSpeed` units a second; each flare takes
  // a new size (one draw of the C generator each, start first).
  void tick(double time, double dt) override;
  // The beam, then the flares.
  void render() override;

  float widthFactor = 1.0f;
  Renderable* flareStart = nullptr;
  Renderable* flareEnd = nullptr;
  float scrollSpeed = 256.0f;
  float length = 0.0f;
  float endWidth = 0.0f;
  float middleWidth = 0.0f;
  TaperQuad* quad = nullptr;  // the image, owned through bOwnsImage
};
