#include "game/weapons/BeamEffect.h"

#include "engine/Quad.h"
#include "engine/Texture.h"
#include "game/weapons/EffectKit.h"

// Builds a beam's image as one Quad holding 2*columns vertices, one upper and one lower vertex per
// column, textured from the first skin of a named sheet. strip, resize and writeColumn cast image
// to Quad, so makeStrip must run before them. writeColumn rewrites one column's pair, and upload
// then pushes the whole vertex array.
void BeamEffect::makeStrip(const char* sheetName, int columns) {
  auto* quad = new Quad();
  quad->vertices.allocate(2 * columns);
  Texture* sheet = EffectKit::sheet(sheetName);
  // The frame counts only if the sheet exists, has skins and its first skin is a Quad; otherwise
  // the frame fields keep their previous values.
  const Quad* frame = sheet && !sheet->skins.empty() ? dynamic_cast<const Quad*>(sheet->skins[0]) : nullptr;
  if (frame) {
    quad->texture = frame->texture;
    quad->uLeft = frameU0 = frame->uLeft;
    quad->uRight = frameU1 = frame->uRight;
    quad->vTop = frameVTop = frame->vTop;
    quad->vBottom = frameVBottom = frame->vBottom;
    frameWidth = frame->width;
    frameHeight = frame->height;
  }
  for (int i = 0; i < 2 * columns; ++i) {
    Vertex& v = quad->vertices.vertexData[i];
    v = Vertex();
    v.color = 0xFFFFFFFF;
    // Even indices are upper vertices on vTop and odd ones lower on vBottom, the same 2k and 2k+1
    // layout writeColumn uses.
    v.v = i % 2 ? frameVBottom : frameVTop;
  }
  setImage(quad);
  bOwnsImage = 1;
  // Never culled: the strip is reshaped every tick.
  bSkipVisibility = 1;
}

Quad* BeamEffect::strip() const { return static_cast<Quad*>(image); }

float BeamEffect::thicknessOf(float length, float width) {
  // Example: length 300 and width 100 give (3 - 1) * 0.5 + 1 = 2; a width of zero or less gives 1.
  return width > 0.0f ? (length / width - 1.0f) * 0.5f + 1.0f : 1.0f;
}

void BeamEffect::resize(float length) {
  Quad* q = strip();
  q->width = length;
  q->height = frameHeight;
  q->setAnchor(4);
  onTransformChanged();
}

void BeamEffect::writeColumn(int k, float x, float yMid, float half, float u) {
  // k must be below the column count, since the array holds only 2*columns vertices.
  Vertex* v = strip()->vertices.vertexData;
  Vertex& upper = v[2 * k];
  Vertex& lower = v[2 * k + 1];
  upper.x = lower.x = x;
  upper.y = yMid + half;
  lower.y = yMid - half;
  upper.z = lower.z = 0.0f;
  upper.u = lower.u = u;
  upper.v = frameVTop;
  lower.v = frameVBottom;
  upper.color = lower.color = 0xFFFFFFFF;
}

void BeamEffect::upload() { strip()->vertices.upload(); }
