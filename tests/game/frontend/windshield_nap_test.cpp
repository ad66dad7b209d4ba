// The windshield and asteroid-nap scenes: the ship's motions and where they
// hand over, the falling asteroid and the impact (also in a frame that
// straddles it), the rumbles, the speech and narration, the swarm and its
// random draws, the camera's queue and the end; the nap's path, the turning
// asteroid, the looks around within a quarter turn of the path, the skids
// from the right edge at full and half pitch; pictures of both and the
// input script playing them to their ends with their sounds.
#include <string>
#include <vector>

#include "support/SceneTestKit.h"
#include "engine/CameraBlend.h"
#include "engine/CameraMoveCutscene.h"
#include "engine/KezAudio.h"
#include "engine/KezRand.h"
#include "engine/SpiralEffect.h"
#include "game/frontend/CutsceneAsteroidNap.h"
#include "game/frontend/CutsceneWindshield.h"
#include "game/frontend/IntroAsteroid.h"
#include "game/frontend/Spaceship360.h"
#include "game/widgets/SpeechBubble.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/ExplosionEmitter.h"
#include "support/ReplayRand.h"
#include "support/Angles.h"

namespace {

// The rocks are dim grey: the smallest of the swarm has 80 pixels of a
// quarter's brightness in its box, the sky beside it at most 2.
constexpr uint32_t ROCK = 0x40;

class WindshieldNapTest : public SceneTest {
 protected:
  std::vector<std::string> soundNames() const {
    std::vector<std::string> names;
    for (const GameHarness::SoundStart& s : game.soundsStarted()) names.push_back(s.name);
    return names;
  }
};

TEST_F(WindshieldNapTest, TheWindshieldShipCruisesCoastsIsHitAndDriftsToItsStop) {
  CutsceneWindshield scene;
  ASSERT_NO_FATAL_FAILURE(expectStarfieldThen(scene, scene.ship));
  EXPECT_EQ(scene.ship->heading, 0.0f);
  EXPECT_EQ(scene.music, nullptr);
  EXPECT_TRUE(cameraMoves(scene).empty());

  struct Step {
    double time;
    float x;
    float tolerance;
  } steps[] = {
      {0.001, -800.0f, 0.0f}, {2.001, 400.0f, 0.01f},  {4.0, 1600.0f, 0.01f},  {4.001, 1600.0f, 0.0f},
      {6.001, 2400.0f, 0.01f}, {8.0, 3200.0f, 0.5f},    {8.001, 3200.0f, 0.0f}, {9.001, 3500.0f, 0.01f},
      {10.0, 3600.0f, 0.01f},  {14.0, 3600.0f, 0.01f}, // stopped
  };
  double last = 0.0;
  for (const Step& s : steps) {
    // A hair short of the whole step, so that the time just left is not
    // passed again by the rounding of the difference.
    scene.tickContents(s.time, last > 0.0 ? s.time - last - 1e-9 : s.time);
    last = s.time;
    EXPECT_NEAR(scene.ship->position.x, s.x, s.tolerance) << s.time;
    EXPECT_EQ(scene.ship->position.y, 0.0f) << s.time;
    if (s.time == 6.001) {
      // The falling asteroid starts above and right of the ship's meeting point.
      ASSERT_NE(scene.asteroid, nullptr);
      EXPECT_NEAR(scene.asteroid->position.x, 3600.0f, 0.01f);
      EXPECT_NEAR(scene.asteroid->position.y, 600.0f, 0.01f);
      EXPECT_FLOAT_EQ(scene.asteroid->rotation.z, PI);
      EXPECT_EQ(scene.asteroid->velocity, Vector3(0.0f, 0.0f, 0.0f));
    }
  }
  EXPECT_EQ(scene.asteroid, nullptr);
  EXPECT_EQ(scene.ship->thrust.end, 0.25f);
  struct Move {
    float x;
    double duration;
    int32_t curve;
  } moves[] = {{1600, 4.0, 0}, {3200, 4.0, 0}, {3600, 2.0, 2}};
  const std::vector<CameraMoveCutscene*> queued = cameraMoves(scene);
  ASSERT_EQ(queued.size(), std::size(moves));
  for (size_t i = 0; i < queued.size(); ++i) {
    EXPECT_EQ(queued[i]->position.x, moves[i].x) << i;
    EXPECT_EQ(queued[i]->position.y, 0.0f) << i;
    EXPECT_EQ(queued[i]->duration, moves[i].duration) << i;
    EXPECT_EQ(queued[i]->mode, moves[i].curve) << i;
  }
}

TEST_F(WindshieldNapTest, AFrameStraddlingTheImpactRunsItAndThenTheDrift) {
  game.runFrames(5);  // past the sounds' shortest replay interval on the game clock
  CutsceneWindshield scene;
  scene.tickContents(7.99, 7.99);
  ASSERT_NE(scene.asteroid, nullptr);
  const Vector3 hit = scene.asteroid->position;
  EXPECT_NEAR(hit.x, 3200.0f + 400.0f * (1.0f - 0.5f * (7.99f - 6.001f)), 0.01f);
  const Vector3 shipBefore = scene.ship->position;
  const size_t soundsBefore = game.soundsStarted().size();

  scene.tickContents(8.02, 0.03);
  EXPECT_EQ(scene.asteroid, nullptr);
  // Three fragments where the asteroid was, flying off down-left, down and
  // down-right (moved by this frame already); the falling one is gone.
  const std::vector<IntroAsteroid*> rocks = propsOf<IntroAsteroid>(scene);
  ASSERT_EQ(rocks.size(), 3u);
  const float angles[] = {1.125f * PI, 1.375f * PI, 1.625f * PI}, scales[] = {0.35f, 0.55f, 0.30f};
  for (int i = 0; i < 3; ++i) {
    const Vector3 v(100.0f * std::cos(angles[i]), 100.0f * std::sin(angles[i]), 0.0f);
    EXPECT_NEAR(rocks[size_t(i)]->velocity.x, v.x, 1e-4f) << i;
    EXPECT_NEAR(rocks[size_t(i)]->velocity.y, v.y, 1e-4f) << i;
    EXPECT_NEAR(rocks[size_t(i)]->position.x, hit.x + v.x * 0.03f, 1e-2f) << i;
    EXPECT_NEAR(rocks[size_t(i)]->position.y, hit.y + v.y * 0.03f, 1e-2f) << i;
    EXPECT_FLOAT_EQ(rocks[size_t(i)]->rotation.z, angles[i]) << i;
    EXPECT_EQ(rocks[size_t(i)]->scale, Vector3(scales[i], scales[i], 1.0f)) << i;
  }
  // A puff of five at the ship, where the impact found it.
  int emitters = 0;
  for (KezBase* k = scene.bubbleLayer->firstKezChild(); k; k = k->nextKezSibling())
    if (auto* puff = dynamic_cast<ExplosionEmitter*>(k)) {
      ++emitters;
      EXPECT_EQ(puff->count(), 5u);
    }
  EXPECT_EQ(emitters, 1);
  EXPECT_LT(shipBefore.x, 3200.0f);
  // Then the drift, in the same frame.
  const float u = (8.02f - 8.001f) * 0.5f;
  EXPECT_NEAR(scene.ship->position.x, 3200.0f + 400.0f * (1.0f - (1.0f - u) * (1.0f - u)), 0.01f);
  const std::vector<std::string> names = soundNames();
  ASSERT_EQ(names.size(), soundsBefore + 2);
  EXPECT_EQ(names[soundsBefore], "bonk");
  EXPECT_EQ(names[soundsBefore + 1], "rock1");
  EXPECT_EQ(scene.ship->thrust.end, 0.25f);
}

TEST_F(WindshieldNapTest, TheWindshieldTalksRumblesAndEnds) {
  CutsceneWindshield scene;
  const double dt = 0.02;
  std::vector<double> bubbles, rumbles;
  Narrated talk;
  CameraBlend* camera = scene.getCameraBlend();
  ASSERT_NO_FATAL_FAILURE(tickNarrated(
      scene, dt, 40.0,
      [&](double) { camera->shakeElapsed = 5.0; },  // no camera tick here: a new rumble starts it again
      [&](double t, bool spoke) {
        if (spoke)
          if (auto* bubble = dynamic_cast<SpeechBubble*>(scene.bubbleLayer->lastChild)) {
            bubbles.push_back(t);
            EXPECT_EQ(bubble->scale.x, 1.0f);
            EXPECT_EQ(bubble->position, scene.ship->position + Vector3(20.0f, 20.0f, 0.0f));
          }
        if (camera->shakeElapsed == 0.0) {
          rumbles.push_back(t);
          EXPECT_EQ(camera->shakeAmplitude, 0.05);
          EXPECT_EQ(camera->shakeDuration, 1.0);
        }
      },
      talk));
  firstFrames(bubbles, {10.001, 12.001, 17.001, 23.001}, dt);
  firstFrames(talk.narrated, {20.001, 25.001, 29.001, 35.001}, dt);
  firstFrames(rumbles, {19.001, 35.001}, dt);
  firstFrames({talk.coveredAt, talk.endedAt}, {37.001, 39.001}, dt);
  // Two pans to 10 hw: at 30.001 s and again after the swarm.
  int pans = 0;
  for (CameraMoveCutscene* m : cameraMoves(scene))
    if (m->position.x == 4000.0f && m->duration == 4.0 && m->mode == 5) ++pans;
  EXPECT_EQ(pans, 2);
}

TEST_F(WindshieldNapTest, TheSwarmDrawsThreeFractionsPerAsteroidInOrder) {
  CutsceneWindshield scene;
  scene.tickContents(31.99, 31.99);
  const size_t before = propsOf<IntroAsteroid>(scene).size();
  const unsigned seed = 4711;
  kezSrand(seed);
  ReplayRand replay{seed};
  const double dt = 0.011;
  scene.tickContents(32.001, dt);
  const std::vector<IntroAsteroid*> all = propsOf<IntroAsteroid>(scene);
  ASSERT_EQ(all.size(), before + 75);
  const float hw = 400.0f, hh = 300.0f;
  for (int i = 0; i < 75; ++i) {
    const float f = std::min(float(i) * 0.02f, 1.0f);
    const float r1 = replay.unit();
    const float r2 = replay.unit();
    const float r3 = replay.unit();
    const float phase = replay.unit();
    const float rate = (1.0f + replay.unit()) * 0.5f;
    const float lo = 2.5f * hw * f, hi = 0.5f * hw + 5.5f * hw * f;
    const Vector3 start(11.1f * hw + lo + (hi - lo) * r2, -hh + 2.0f * hh * r1, 0.0f);
    IntroAsteroid* rock = all[before + size_t(i)];
    EXPECT_EQ(rock->velocity, Vector3(-100.0f - 200.0f * f, 0.0f, 0.0f)) << i;
    EXPECT_NEAR(rock->position.x, start.x + rock->velocity.x * float(dt), 1e-2f) << i;
    EXPECT_NEAR(rock->position.y, start.y, 1e-3f) << i;
    EXPECT_FLOAT_EQ(rock->rotation.z, 0.75f * PI + 0.5f * PI * r3) << i;
    EXPECT_FLOAT_EQ(rock->scale.x, 0.25f + 1.25f * f) << i;
    EXPECT_FLOAT_EQ(rock->scale.y, 0.25f + 1.25f * f) << i;
    EXPECT_EQ(rock->rate, rate) << i;
    EXPECT_NEAR(rock->phase, std::fmod(phase + rate * float(dt), 1.0f), 1e-6f) << i;
    if (i == 0) {
      EXPECT_GE(start.x, 11.1f * hw);
      EXPECT_LE(start.x, 11.6f * hw);
      EXPECT_EQ(rock->velocity.x, -100.0f);
    }
    if (i >= 50) {
      EXPECT_EQ(rock->scale.x, 1.5f) << i;
      EXPECT_EQ(rock->velocity.x, -300.0f) << i;
    }
  }
}

TEST_F(WindshieldNapTest, WindshieldPicturesShowTheShipAfterTheImpactAndTheSwarm) {
  // A second after the impact: the puff is gone, the ship drifts on and
  // the three fragments fly off behind it.
  auto* scene = new CutsceneWindshield();
  const Picture after = pictureAt(scene, 9.0, "windshield_9s.bmp");
  ASSERT_TRUE(after.ok);
  Vector3 camera = scene->getCameraBlend()->position;
  const Vector3 ship = scene->ship->position;
  EXPECT_NEAR(ship.x - camera.x, 0.0f, 5.0f);
  const int shipSeen = brightAt(after, ship.x, ship.y, camera.x, camera.y, 12, 12);
  // The same box above and below the ship, where nothing is.
  const int aboveShip = brightAt(after, ship.x, ship.y + 100.0f, camera.x, camera.y, 12, 12);
  const int belowShip = brightAt(after, ship.x, ship.y - 100.0f, camera.x, camera.y, 12, 12);
  EXPECT_GT(shipSeen, 150);
  EXPECT_LT(aboveShip, 10);
  EXPECT_LT(belowShip, 10);
  int fragments = 0, fragmentsSeen = 0;
  for (IntroAsteroid* rock : propsOf<IntroAsteroid>(*scene)) {
    ++fragments;
    const int lit = brightAt(after, rock->position.x, rock->position.y, camera.x, camera.y, 6, 6, ROCK);
    const int above = brightAt(after, rock->position.x, rock->position.y + 150.0f, camera.x, camera.y, 6, 6, ROCK);
    fragmentsSeen += lit > 20;
    EXPECT_LT(above, 20);
  }
  EXPECT_EQ(fragments, 3);
  EXPECT_EQ(fragmentsSeen, 3);

  const Picture swarm = pictureAt(scene, 34.0, "windshield_34s.bmp");
  ASSERT_TRUE(swarm.ok);
  camera = scene->getCameraBlend()->position;
  int inView = 0, seen = 0;
  for (IntroAsteroid* rock : propsOf<IntroAsteroid>(*scene)) {
    const float x = rock->position.x - camera.x, y = rock->position.y - camera.y;
    if (std::fabs(x) > 380.0f || std::fabs(y) > 280.0f) continue;
    ++inView;
    seen += brightAt(swarm, rock->position.x, rock->position.y, camera.x, camera.y, 6, 6, ROCK) > 20;
  }
  // Its front has just come into view on the right.
  EXPECT_GE(inView, 2);
  EXPECT_EQ(seen, inView);
  drop(scene);
}

TEST_F(WindshieldNapTest, TheNapSetsItsPathTheShipAndTheAsteroidOverHim) {
  CutsceneAsteroidNap scene;
  EXPECT_EQ(scene.music, nullptr);
  EXPECT_EQ(scene.path.segmentCount(), 3);
  ASSERT_NO_FATAL_FAILURE(expectStarfieldThen(scene, scene.ship));
  EXPECT_EQ(scene.ship->nextKezSibling(), scene.asteroid);
  EXPECT_EQ(scene.asteroid->image, frame("asteroid:40"));
  EXPECT_EQ(scene.asteroid->position, Vector3(-40.0f, 0.0f, 0.0f));
  EXPECT_EQ(scene.asteroid->scale, Vector3(1.5f, 1.5f, 1.0f));
  // At the start he sits below the view facing up the path; at its end
  // above and right of the view.
  scene.tickContents(1.0, 1.0);
  EXPECT_EQ(scene.ship->position, Vector3(-300.0f, -390.0f, 0.0f));
  float startHeading = 0.0f;
  scene.path.evaluateScaled(0.0f, &startHeading);
  EXPECT_NEAR(scene.ship->heading, startHeading, 1e-5f);
  EXPECT_NEAR(startHeading, PI / 2.0f, 0.01f);  // up the path
  const Vector3 end = scene.path.evaluateScaled(1.0f, nullptr);
  EXPECT_NEAR(end.x, 400.0f, 1e-3f);
  EXPECT_NEAR(end.y, 390.0f, 1e-3f);
  // The asteroid turns a quarter radian a second.
  EXPECT_NEAR(scene.asteroid->rotation.z, 0.25f, 1e-6f);
}

TEST_F(WindshieldNapTest, TheNapShipGlidesLooksAroundSleepsAndLeaves) {
  game.runFrames(5);
  CutsceneAsteroidNap scene;
  const double dt = 0.01;
  float widest = 0.0f;
  double endedAt = -1.0;
  for (int frame = 1; frame * dt < 26.0; ++frame) {
    const double t = frame * dt;
    scene.tickContents(t, dt);
    float heading = 0.0f;
    const Vector3 at = scene.path.evaluateScaled(scene.progress.value, &heading);
    EXPECT_EQ(scene.ship->position, at) << t;
    const float off = std::remainder(scene.ship->heading - heading, 2.0f * PI);
    if (t >= 5.0 && t <= 6.5) widest = std::max(widest, std::fabs(off));
    if (t < 5.0 || t > 7.0) {
      EXPECT_NEAR(off, 0.0f, 1e-5f) << t;
    }
    if (t < 2.0) {
      EXPECT_EQ(scene.progress.value, 0.0f);
    }
    if (t > 4.0 && t < 7.5) {
      EXPECT_NEAR(scene.progress.value, 0.3f, 1e-6f) << t;
    }
    if (t > 8.5 && t < 17.5) {
      EXPECT_NEAR(scene.progress.value, 0.65f, 1e-6f) << t;
    }
    if (t > 18.9) {
      EXPECT_EQ(scene.progress.value, 1.0f) << t;
    }
    if (t > 8.3 && t < 17.5) {
      EXPECT_EQ(scene.ship->thrust.value, 0.25f) << t;
    }
    if (scene.bFinished) {
      endedAt = t;
      break;
    }
  }
  EXPECT_NEAR(widest, PI / 4.0f, 1e-3f);  // a full quarter turn each way, never more
  EXPECT_NEAR(endedAt, 25.5, dt);
  EXPECT_EQ(game.screens()->fadeEffect->target, 1.0f);

  // Two skids from the right edge, the second at half the pitch; the
  // clothing sound and one speech beep between them.
  std::vector<const GameHarness::SoundStart*> played;
  for (const GameHarness::SoundStart& s : game.soundsStarted()) played.push_back(&s);
  ASSERT_EQ(played.size(), 4u);
  EXPECT_EQ(played[0]->name, "skid");
  EXPECT_FLOAT_EQ(played[0]->pitch, 1.0f);
  EXPECT_FLOAT_EQ(played[0]->pan, 1.0f);
  EXPECT_EQ(played[1]->name, "loseClothing");
  EXPECT_EQ(played[2]->name, "speechBeep");
  EXPECT_EQ(played[3]->name, "skid");
  EXPECT_FLOAT_EQ(played[3]->pitch, 0.5f);
  EXPECT_FLOAT_EQ(played[3]->pan, 1.0f);
}

TEST_F(WindshieldNapTest, TheNapPictureShowsTheShipLookingAroundBesideTheAsteroid) {
  // Looking around halfway up the path, the ship is clear of the asteroid
  // (later it sleeps behind it, where no picture shows it).
  auto* scene = new CutsceneAsteroidNap();
  const Picture shot = pictureAt(scene, 6.0, "asteroid_nap_6s.bmp");
  ASSERT_TRUE(shot.ok);
  // The nap's view does not move: world and view coordinates are alike.
  const Vector3 ship = scene->ship->position, rock = scene->asteroid->position;
  EXPECT_NEAR(ship.x, 43.5f, 1.0f);
  EXPECT_NEAR(ship.y, -54.0f, 1.0f);
  EXPECT_EQ(rock, Vector3(-40.0f, 0.0f, 0.0f));
  const int shipSeen = brightAt(shot, ship.x, ship.y, 0, 0, 12, 12);
  const int rockSeen = brightAt(shot, rock.x, rock.y, 0, 0, 30, 30, ROCK);
  // The same boxes where neither is: mirrored below the asteroid, and in
  // the empty sky across the view.
  const int besideShip = brightAt(shot, ship.x, -ship.y, 0, 0, 12, 12);
  const int skySmall = brightAt(shot, 250, -180, 0, 0, 12, 12);
  const int skyBig = brightAt(shot, 250, -180, 0, 0, 30, 30, ROCK);
  EXPECT_GT(shipSeen, 150);
  EXPECT_GT(rockSeen, 2500);
  EXPECT_LT(besideShip, 10);
  EXPECT_LT(skySmall, 10);
  EXPECT_LT(skyBig, 100);
  drop(scene);
}

TEST(WindshieldNapScript, TheScriptPlaysThemToTheirEndsWithTheirSounds) {
  ScriptedScene windshield("CutsceneWindshield");
  EXPECT_EQ(windshield.state, InputScript::State::Finished);
  EXPECT_TRUE(ScriptedScene::firstFrameAfter(windshield.endedAt, 39.001)) << windshield.endedAt;
  struct Heard {
    const char* name;
    double at, pitch;
  };
  const Heard windshieldSounds[] = {{"bonk", 8.001, 1.0},         {"rock1", 8.001, 1.0},
                                    {"speechBeep", 10.001, 1.0},  {"speechBeep", 12.001, 1.0},
                                    {"speechBeep", 17.001, 1.0},  {"speechBeep", 23.001, 1.0}};
  ASSERT_EQ(windshield.sounds.size(), std::size(windshieldSounds));
  for (size_t i = 0; i < windshield.sounds.size(); ++i) {
    EXPECT_EQ(windshield.sounds[i].name, windshieldSounds[i].name) << i;
    EXPECT_TRUE(ScriptedScene::firstFrameAfter(windshield.sounds[i].at, windshieldSounds[i].at))
        << i << " at " << windshield.sounds[i].at;
    EXPECT_DOUBLE_EQ(windshield.sounds[i].pitch, windshieldSounds[i].pitch) << i;
  }

  ScriptedScene nap("CutsceneAsteroidNap");
  EXPECT_EQ(nap.state, InputScript::State::Finished);
  EXPECT_TRUE(ScriptedScene::firstFrameAfter(nap.endedAt, 25.5)) << nap.endedAt;
  const Heard napSounds[] = {
      {"skid", 3.5, 1.0}, {"loseClothing", 7.5, 1.0}, {"speechBeep", 10.5, 1.0}, {"skid", 17.5, 0.5}};
  ASSERT_EQ(nap.sounds.size(), std::size(napSounds));
  for (size_t i = 0; i < nap.sounds.size(); ++i) {
    EXPECT_EQ(nap.sounds[i].name, napSounds[i].name) << i;
    EXPECT_TRUE(ScriptedScene::firstFrameAfter(nap.sounds[i].at, napSounds[i].at)) << i << " at " << nap.sounds[i].at;
    EXPECT_DOUBLE_EQ(nap.sounds[i].pitch, napSounds[i].pitch) << i;
  }
}

}  // namespace
