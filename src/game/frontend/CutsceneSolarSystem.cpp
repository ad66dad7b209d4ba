/*
 * Builds a straight line from the star-map route's start to its end and uses it for the ladder and
 * the distance label. Each tick spins the hero and flings him backwards along the curved route. At
 * fixed times it adds the marker bubble, grows the ladder and shows the distance. The theme stream
 * is looked up by name into `music` in the constructor.
 */
#include "game/frontend/CutsceneSolarSystem.h"

#include <cmath>

#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "engine/SoundStream.h"
#include "game/core/InterpolatedValue.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/Ladder.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/SpeechBubble.h"
#include "game/widgets/TextLabel.h"
#include "game/weapons/EffectKit.h"

namespace {
constexpr float TANGENT = 200.0f;
constexpr float SOLAR_SYSTEM_HERO_SCALE = 0.75f;
// Bubbles stay for the whole scene.
constexpr double FOR_GOOD = 999.0;
constexpr float LABEL_SIDE = 15.0f;
constexpr uint32_t DISTANCE_COLOUR = 0xFFFFFF00;
constexpr double DISTANCE_FADE_IN = 0.5;
}  // namespace

CutsceneSolarSystem::CutsceneSolarSystem() {
  const int32_t hw = halfWidth(), hh = halfHeight();
  music = dynamic_cast<SoundStream*>(kez->resourceManager->find("musicTheme", true));
  const Vector3 p0 = route.evaluateScaled(0.0f, nullptr);
  const Vector3 p1 = route.evaluateScaled(1.0f, nullptr);
  // Both control points use the same tangent along the chord, 200 units long, so the Bézier path
  // between them is a straight line.
  const float a = std::atan2(p1.y - p0.y, p1.x - p0.x);
  const float tx = TANGENT * std::cos(a), ty = TANGENT * std::sin(a);
  path.addPoint(p0.x, p0.y, p0.z, tx, ty, 0.0f);
  path.addPoint(p1.x, p1.y, p1.z, tx, ty, 0.0f);

  hero = new Spaceship360();
  hero->heading = PI;
  hero->setPosition(0.5f * float(hw), 70.0f, 0.0f);
  hero->thrust.setValue(0.25f);
  hero->setScaleXY(SOLAR_SYSTEM_HERO_SCALE);
  speaker = hero;
  bubbleLayer->append(hero);
  ladder = new Ladder();
  ladder->draw(path, 0.0f);
  bubbleLayer->append(ladder);
  ladderEnd = new Renderable();
  ladderEnd->setImage(EffectKit::frame("ladder:1"));
  // The ladder's end piece starts two half heights up and is only moved once the ladder starts
  // growing.
  ladderEnd->setPosition(0.0f, float(2 * hh), 0.0f);
  bubbleLayer->append(ladderEnd);
  auto* label = new SpeechBubble(1);
  // The Solar System label sits 15 units left of the route's end; the marker later sits 15 units
  // right of the hero and is mirrored.
  label->setPosition(p1.x - LABEL_SIDE, p1.y, p1.z);
  label->layout(menuText(508), FOR_GOOD);
  bubbleLayer->append(label);
}

void CutsceneSolarSystem::tickContents(double time, double dt) {
  const float t = float(time);
  // u runs from 0 at 3 s to 1 at 13 s and is clamped outside. For example, at 8 s u is 0.5.
  float u = 0.1f * (t - 3.0f);
  u = u < 0.0f ? 0.0f : u > 1.0f ? 1.0f : u;
  const float s = InterpolatedValue::interpolate(5, 0.0f, 1.0f, u);
  hero->heading = 4.0f * t;
  // The scale is 0.25 at both ends and 1.0 when s is 0.5, so the ship looks thrown up and falls
  // back down.
  hero->setScaleXY(0.25f + 0.75f * std::sin(PI * s));
  // The fraction 1 - s moves him from the route's end (the Solar System) back to its start.
  const Vector3 at = route.evaluateScaled(1.0f - s, nullptr);
  hero->setPosition(at.x, at.y, at.z);

  if (crossed(time, dt, 5.0)) narrateText(509, 3.0);
  if (crossed(time, dt, MARKER)) {
    auto* marker = new SpeechBubble(1);
    marker->setPosition(at.x + LABEL_SIDE, at.y, at.z);
    marker->setScale(-1.0f, 1.0f, 1.0f);
    marker->layout(menuText(510), FOR_GOOD);
    bubbleLayer->append(marker);
    playMenuSound("pop");
  }
  if (time >= LADDER_GROWS && time < DISTANCE_SHOWN) {
    // d grows from 0 at 15 s to 32 short of the path's length at 20 s. The window stops there, so
    // the ladder stays as last drawn.
    const float d = (path.length - LADDER_SHORT) * 0.2f * (t - float(LADDER_GROWS));
    float heading = 0.0f;
    const Vector3 end = path.evaluate(d, &heading);
    ladderEnd->setPosition(end.x, end.y, end.z);
    ladderEnd->setAngle(heading);
    ladder->draw(path, d);
  }
  if (crossed(time, dt, DISTANCE_SHOWN)) {
    auto* distance = new TextLabel(10.0f, -10.0f, 0.0f, menuText(511), menuFont("fontMedium"), DISTANCE_COLOUR);
    distance->shadow = 0;
    distance->fadeIn = DISTANCE_FADE_IN;
    // Along the ladder, upright.
    float heading = 0.0f;
    // Only the heading at the path's start is needed; the returned point is ignored.
    path.evaluate(0.0f, &heading);
    distance->setAngle(heading + PI);
    bubbleLayer->append(distance);
  }
  if (crossed(time, dt, 20.5)) narrateText(512, 2.0);
  if (crossed(time, dt, COVER)) cover();
  if (crossed(time, dt, EXIT)) bFinished = 1;
  ContextCutscene::tickContents(time, dt);
}
