#include "game/frontend/CutsceneMemories.h"

#include "game/frontend/Spaceship360.h"

namespace {
enum class Act { Glide, Idle, Say, Narrate, Leave };
struct Row {
  double at;
  Act act;
  int32_t textId;
  double duration;
};
// Speech is the hero's, mirrored to his left.
constexpr Row ROWS[] = {
    {2.0, Act::Glide, 0, 0.0},     {6.0, Act::Idle, 0, 0.0},      {8.0, Act::Say, 434, 3.0},
    {12.0, Act::Say, 435, 3.0},    {15.0, Act::Narrate, 436, 3.0}, {19.0, Act::Narrate, 437, 3.0},
    {22.0, Act::Say, 438, 2.0},    {24.0, Act::Say, 439, 4.0},    {28.0, Act::Say, 440, 3.0},
    {31.0, Act::Say, 441, 2.0},    {33.0, Act::Leave, 0, 0.0},
};
constexpr float REST = 0.55f;
constexpr float GLIDE_RATE = 0.2f;  // 5 s to the rest, and on to the end
constexpr float IDLE = 0.25f;
constexpr float FULL = 1.0f;
}  // namespace

CutsceneMemories::CutsceneMemories() : CutsceneSignRoute("billboard:0", COVER, EXIT) {
  const float hw = float(halfWidth()), hh = float(halfHeight());
  route.addPoint(-1.3f * hw, -0.5f * hh, 0.0f, 100.0f, 100.0f, 0.0f);
  route.addPoint(0.0f, 0.25f * hh, 0.0f, 200.0f, 0.0f, 0.0f);
  route.addPoint(0.85f * hw, 0.0f, 0.0f, 0.0f, -100.0f, 0.0f);
  route.addPoint(0.0f, -0.6f * hh, 0.0f, -200.0f, 0.0f, 0.0f);
  route.addPoint(-0.5f * hw, 0.5f * hh, 0.0f, 0.0f, 200.0f, 0.0f);
  route.addPoint(-0.5f * hw, 2.0f * hh, 0.0f, 0.0f, 200.0f, 0.0f);
}

void CutsceneMemories::tickTimeline(double time, double dt) {
  for (const Row& row : ROWS) {
    if (!crossed(time, dt, row.at)) continue;
    switch (row.act) {
      case Act::Glide: progress.setTarget(REST, GLIDE_RATE); break;
      case Act::Idle: hero->thrust.setTarget(IDLE, 0.0f); break;
      case Act::Say: sayText(row.textId, row.duration, true); break;
      case Act::Narrate: narrateText(row.textId, row.duration); break;
      case Act::Leave:
        progress.setTarget(1.0f, 0.0f);
        hero->thrust.setTarget(FULL, 0.0f);
        break;
    }
  }
}
