/*
 * Builds a textured strip along a Bezier path. The constructor sets up an owned quad on the
 * "ladder" texture. draw refills that quad's vertex buffer with pairs of vertices on either side
 * of the path, one pair per rung spacing.
 */
#include "game/widgets/Ladder.h"

#include <algorithm>
#include <cmath>

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/Quad.h"
#include "engine/ResourceManager.h"
#include "engine/Texture.h"
#include "game/core/BezierPath.h"

Ladder::Ladder() {
  Texture* texture = dynamic_cast<Texture*>(kez->resourceManager->find("ladder", true));
  if (!texture || texture->skins.empty()) KEZ_ERROR("Resource 'ladder' is not a texture with an image.");
  quad = new Quad();
  quad->texture = texture;
  quad->fitToTexture();
  bOwnsImage = 1;
  bSkipVisibility = 1;
  setImage(quad);
}

void Ladder::draw(const BezierPath& path, float length) {
  if (!std::isfinite(length) || length < 0.0f) length = 0.0f;
  // Past its end the path has nothing more to show; nor has a strip longer
  // than any map (which also keeps the vertex count an int).
  length = std::min({length, path.length, MAX_LENGTH});
  // Stations lie at 0, 12, 24 and so on, with the last one clamped to length. Length 30 gives
  // trunc(4.5) = 4 stations and 8 vertices, and the last station sits at min(36, 30) = 30.
  const int32_t n = 2 * int32_t(std::trunc(length / RUNG_SPACING + 2.0f));
  const Texture* texture = quad->texture;
  const float halfWidth = texture->skins[0]->height / 2.0f;
  const float vFar = texture->skins[0]->height / float(texture->height);
  VertexBuffer& vb = quad->vertices;
  if (vb.vertexCount != n) vb.allocate(n);
  constexpr float HALF_PI = 1.57079633f;
  for (int32_t k = 0; k < n; ++k) {
    float t = std::min(float(k / 2) * RUNG_SPACING, length);
    float heading = 0.0f;
    Vector3 p = path.evaluate(t, &heading);
    float side = heading + (k % 2 == 0 ? HALF_PI : -HALF_PI);
    Vertex& v = vb.vertexData[k];
    v.x = p.x + std::cos(side) * halfWidth;
    v.y = p.y + std::sin(side) * halfWidth;
    v.z = p.z;
    v.color = colour;
    // u grows with distance measured in texture widths, so the image repeats along the strip; v
    // spans the first skin's height across it.
    v.u = t / float(texture->width);
    v.v = k % 2 == 0 ? 0.0f : vFar;
  }
  vb.upload();
}
