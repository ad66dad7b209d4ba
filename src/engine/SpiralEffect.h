#pragma once
#include <memory>

#include "engine/Renderable.h"
#include "platform/GraphicsDevice.h"

class VertexBuffer;

// The fade between screens, drawn over the top screen and the mouse pointer.
// At level 0 it draws nothing; as the level rises toward 0.5 two opaque black
// spiral arms wind in from the edge of the screen to its centre, and from 0.5
// to 1 they thicken until they cover the whole screen. The level moves toward
// `target` at one unit per second of its layer's time. The screen stack sets
// the target to 0 whenever a new screen becomes the top; screens set it to 1
// before they change screens, or set level and target to 1 to start from black.
class SpiralEffect : public Renderable {
 public:
  SpiralEffect();
  ~SpiralEffect() override;

  void tick(double time, double dt) override;
  void render() override;

  float level = 0.0f;   // 0 = invisible, 1 = screen fully covered
  float target = 0.0f;  // the level that `level` moves toward

  // Vertices of one arm at the current level: the band, its outer and its inner
  // soft edge, 256 each (world units, z = 0).
  static constexpr int VERTICES = 256;
  void buildArm(Vertex* band, Vertex* outerEdge, Vertex* innerEdge) const;

 private:
  void drawArm(float angle);

  std::unique_ptr<VertexBuffer> band, outerEdge, innerEdge;
};
