#include "game/frontend/CutsceneLostAgain.h"

#include "game/widgets/FrontendServices.h"
#include "game/frontend/Spaceship360.h"

namespace {
constexpr float IDLE = 0.25f;
constexpr float FULL = 1.0f;
constexpr float SLOW = 0.2f;         // five seconds a move
constexpr float FAST = 1.0f / 3.0f;  // three

enum class Act { Progress, Jump, Thrust, Say, Narrate, NarrateHigh };
struct Row {
  double at;
  Act act;
  float value;  // a progress target (after the jump's own) or a thrust
  float rate;   // of a progress target
  int32_t textId;
  double duration;
};
// Speech is the hero's, mirrored to his left.
constexpr Row ROWS[] = {
    {2.0, Act::Progress, 0.25f, SLOW, 0, 0.0},
    {8.0, Act::Progress, 0.5f, SLOW, 0, 0.0},
    {14.0, Act::Progress, 0.57f, FAST, 0, 0.0},
    {16.0, Act::Thrust, IDLE, 0.0f, 0, 0.0},
    {19.0, Act::Thrust, FULL, 0.0f, 0, 0.0},
    {19.0, Act::Progress, 0.65f, FAST, 0, 0.0},
    {CutsceneLostAgain::JUMP, Act::Jump, 0.9f, FAST, 0, 0.0},
    {24.0, Act::Thrust, IDLE, 0.0f, 0, 0.0},
    {25.0, Act::Narrate, 0.0f, 0.0f, 524, 3.0},
    {28.0, Act::Say, 0.0f, 0.0f, 525, 3.0},
    {31.0, Act::Say, 0.0f, 0.0f, 526, 6.0},
    {37.0, Act::Narrate, 0.0f, 0.0f, 527, 3.0},
    {41.0, Act::Narrate, 0.0f, 0.0f, 528, 3.0},
    {45.0, Act::Narrate, 0.0f, 0.0f, 529, 3.0},
    {48.0, Act::Thrust, FULL, 0.0f, 0, 0.0},
    {48.0, Act::Progress, 1.0f, FAST, 0, 0.0},  // out through the top
    {52.0, Act::NarrateHigh, 0.0f, 0.0f, 530, 4.0},
    // On the automatic line, under the one before.
    {53.0, Act::Narrate, 0.0f, 0.0f, 531, 3.0},
};
constexpr float JUMP_FROM = 0.85f;  // where the jump lands before its glide
constexpr int32_t HIGH_LINE = 2;
}  // namespace

CutsceneLostAgain::CutsceneLostAgain() : CutsceneSignRoute("confusingSign:0", COVER, EXIT) {
  const float hw = float(halfWidth()), hh = float(halfHeight());
  route.addPoint(-1.3f * hw, -0.5f * hh, 0.0f, 100.0f, 100.0f, 0.0f);
  route.addPoint(1.3f * hw, hh, 0.0f, 100.0f, 100.0f, 0.0f);
  route.addPoint(1.3f * hw, 0.5f * hh, 0.0f, -200.0f, 0.0f, 0.0f);
  route.addPoint(-1.3f * hw, 0.0f, 0.0f, -200.0f, 0.0f, 0.0f);
  route.addPoint(-1.3f * hw, 0.5f * hh, 0.0f, 300.0f, 0.0f, 0.0f);
  route.addPoint(-1.3f * hw, 0.25f * hh, 0.0f, -300.0f, 0.0f, 0.0f);
  route.addPoint(1.3f * hw, -0.75f * hh, 0.0f, -100.0f, 100.0f, 0.0f);
  route.addPoint(0.5f * hw, -0.25f * hh, 0.0f, -100.0f, 100.0f, 0.0f);
  route.addPoint(0.0f, 1.3f * hh, 0.0f, 0.0f, 200.0f, 0.0f);
}

void CutsceneLostAgain::tickTimeline(double time, double dt) {
  for (const Row& row : ROWS) {
    if (!crossed(time, dt, row.at)) continue;
    switch (row.act) {
      case Act::Progress: progress.setTarget(row.value, row.rate); break;
      case Act::Jump:
        progress.setValue(JUMP_FROM);
        progress.setTarget(row.value, row.rate);
        break;
      case Act::Thrust: hero->thrust.setTarget(row.value, 0.0f); break;
      case Act::Say: sayText(row.textId, row.duration, true); break;
      case Act::Narrate: narrateText(row.textId, row.duration); break;
      case Act::NarrateHigh: narrate(menuText(row.textId), row.duration, HIGH_LINE, row.textId); break;
    }
  }
}
