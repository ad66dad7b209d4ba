#pragma once
// Story scenes on the harness: every sprite and sound of the world and both
// music streams loaded, a scene played on the screen stack with a look at
// each of its frames, the narrator's letters, the sounds started, and the
// input script playing a scene to its end with its sounds logged.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/ScreenTestKit.h"
#include "engine/CameraBlend.h"
#include "engine/CameraMoveCutscene.h"
#include "engine/InputScript.h"
#include "engine/Skin.h"
#include "engine/SoundStream.h"
#include "game/core/BezierPath.h"
#include "engine/SpiralEffect.h"
#include "game/frontend/ContextCutscene.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MessageDisplay.h"
#include "game/widgets/Starfield.h"

class SceneTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
    loadStandInResources({"musicTheme", "musicVesk"});
    screen->bShowMousePointer = 0;
  }
  static Skin* frame(const std::string& name) { return dynamic_cast<Skin*>(kez->resourceManager->find(name, true)); }
  static SoundStream* music(const char* name) {
    return dynamic_cast<SoundStream*>(kez->resourceManager->find(name, true));
  }
  // Letters shown on narrator lines 1, 2 and 3.
  static std::vector<size_t> letters(const ContextCutscene& scene) {
    return {scene.line1->count(), scene.line2->count(), scene.line3->count()};
  }
  // Letters a narrator line shows for `text`.
  static size_t lettersOf(const std::string& text) {
    MessageDisplay probe(global->fonts[Global::FONT_LARGE], 0.0f, 0.0f, 0.0f, true);
    probe.showMessage(text, 1.0);
    return probe.count();
  }
  // The scene's bubble layer opens on a plain starfield with `speaker`, the
  // scene's speaker, drawn next.
  static void expectStarfieldThen(ContextCutscene& scene, KezBase* speaker) {
    KezBase* first = scene.bubbleLayer->firstKezChild();
    ASSERT_NE(dynamic_cast<Starfield*>(first), nullptr);
    EXPECT_EQ(first->nextKezSibling(), speaker);
    EXPECT_EQ(scene.speaker, speaker);
  }
  // A scene without music of its own (the chapter map's plays on) whose
  // `route` has `segments` segments and ends at (x, y), to within 1e-3.
  static void expectRoute(ContextCutscene& scene, const BezierPath& route, int32_t segments, float x, float y) {
    EXPECT_EQ(scene.music, nullptr);
    ASSERT_EQ(route.segmentCount(), segments);
    const Vector3 end = route.evaluateScaled(1.0f, nullptr);
    EXPECT_NEAR(end.x, x, 1e-3f);
    EXPECT_NEAR(end.y, y, 1e-3f);
  }
  // The props of class Prop in the scene's bubble layer, in drawing order.
  template <class Prop>
  static std::vector<Prop*> propsOf(const ContextCutscene& scene) {
    std::vector<Prop*> found;
    for (KezBase* k = scene.bubbleLayer->firstKezChild(); k; k = k->nextKezSibling())
      if (auto* p = dynamic_cast<Prop*>(k)) found.push_back(p);
    return found;
  }
  // The moves queued on the scene's camera.
  static std::vector<CameraMoveCutscene*> cameraMoves(ContextCutscene& scene) {
    std::vector<CameraMoveCutscene*> moves;
    for (BasicLink* k = scene.getCameraBlend()->firstChild; k; k = k->next)
      if (auto* m = dynamic_cast<CameraMoveCutscene*>(k)) moves.push_back(m);
    return moves;
  }
  // Every time of `got` lies in the first frame of `dt` at or after the
  // matching time of `want`.
  static void firstFrames(const std::vector<double>& got, const std::vector<double>& want, double dt) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_GE(got[i], want[i] - 1e-9) << i;
      EXPECT_LT(got[i], want[i] + dt) << i;
    }
  }
  // The first frame of a scene ticked frame by frame with the screen
  // covered, and the frame in which it finished (-1 for those that did not
  // come).
  struct Ends {
    double coveredAt = -1.0;
    double endedAt = -1.0;
  };
  // Ticks `scene` from its start in frames of `dt` while the time stays
  // below `until`, until it finishes: `before(t)` ahead of each frame's tick,
  // `look(t, spoke)` after it, `spoke` telling whether the tick started a
  // "speechBeep". A fatal failure in `look` ends it.
  void tickFrames(ContextCutscene& scene, double dt, double until, const std::function<void(double)>& before,
                  const std::function<void(double, bool)>& look, Ends& ends) {
    for (int frame = 1; frame * dt < until; ++frame) {
      const double t = frame * dt;
      const int beeps = sounds("speechBeep");
      if (before) before(t);
      scene.tickContents(t, dt);
      look(t, sounds("speechBeep") > beeps);
      if (HasFatalFailure()) return;
      if (ends.coveredAt < 0 && game.screens()->fadeEffect->target == 1.0f) ends.coveredAt = t;
      if (scene.bFinished) {
        ends.endedAt = t;
        return;
      }
    }
  }
  // What a narrated scene did frame by frame: the frames in which a piece of
  // narration showed on narrator line 1, besides its ends.
  struct Narrated : Ends {
    std::vector<double> narrated;
  };
  // tickFrames from an uncovered screen, narrator line 1 emptied ahead of
  // each frame's tick (then `before(t)` runs), recording the frames whose
  // tick showed narration on it.
  void tickNarrated(ContextCutscene& scene, double dt, double until, const std::function<void(double)>& before,
                    const std::function<void(double, bool)>& look, Narrated& out) {
    game.screens()->fadeEffect->target = 0.0f;
    tickFrames(
        scene, dt, until,
        [&](double t) {
          scene.line1->showMessage("", 1.0);
          if (before) before(t);
        },
        [&](double t, bool spoke) {
          look(t, spoke);
          if (scene.line1->count() > 0) out.narrated.push_back(t);
        },
        out);
  }
  int sounds(const char* name) const {
    int n = 0;
    for (const GameHarness::SoundStart& s : game.soundsStarted()) n += s.name == name;
    return n;
  }
  // Pushes `scene` and runs frames until its own time reaches `until` (or it
  // ends), calling `look` once in every frame that advanced it. The scene
  // stays on the stack; the pushed scene is deleted when it finishes.
  void play(Context* scene, double until, const std::function<void(double)>& look = {}) {
    if (game.screens()->getTop() != scene) {
      scene->bDeleteWhenFinished = 1;
      scene->bShowMousePointer = 0;
      game.screens()->push(scene);
    }
    double last = scene->time;
    game.runUntil(
        [&] {
          if (game.screens()->getTop() != scene) return true;
          if (scene->time > last) {
            last = scene->time;
            if (look) look(last);
          }
          return scene->time >= until;
        },
        int(until / 0.015) + 200);
  }
  // The picture of `scene` played on the stack until its time reaches
  // `until` (see play), taken in the next frame and saved as `name`; not ok,
  // with a failure, when the scene left the stack before.
  Picture pictureAt(Context* scene, double until, const std::string& name) {
    play(scene, until);
    if (game.screens()->getTop() != scene) {
      ADD_FAILURE() << "the scene left the stack before " << until << " s";
      return Picture("");
    }
    const std::string path = shotNext(name);
    game.runFrames(1);
    return Picture(path);
  }
  // The scene on the stack finished; the stack deletes it in the next frame.
  void drop(Context* scene) {
    if (game.screens()->getTop() != scene) return;
    scene->bFinished = 1;
    game.runFrames(1);
  }
  // Pixels whose brightest channel is at least `level` (half by default), in the box of half
  // sizes (w, h) around a world point seen from a camera looking at (cx, cy)
  // with an 800 x 600 view: a prop stands out of the star field by them,
  // whose nebula lights every pixel dimly and whose stars are single dots.
  static int brightAt(const Picture& p, float x, float y, float cx, float cy, int w, int h,
                      uint32_t level = 0x80) {
    const int px = int(std::lround(x - cx)), py = int(std::lround(y - cy));
    int n = 0;
    for (int dy = -h; dy <= h; ++dy)
      for (int dx = -w; dx <= w; ++dx) {
        const uint32_t c = p.at(px + dx, py + dy);
        n += std::max({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu}) >= level;
      }
    return n;
  }
};

// A scene played by the input script on the harness (frames of 0.05 s):
// "sounds", "scene NAME" and a wait for its end; the sounds it logged and
// the time it ended at.
struct ScriptedScene {
  struct Sound {
    std::string name;
    double at;
    double pitch;
  };
  std::vector<Sound> sounds;
  double endedAt = -1.0;
  bool started = false;
  InputScript::State state = InputScript::State::Playing;

  static constexpr double FRAME = 0.05;

  explicit ScriptedScene(const std::string& name) {
    GameHarness::Options options;
    options.framePeriod = FRAME;
    GameHarness game(options);
    game.start();
    loadMenuResources();
    ScreenTest::loadWorldResources();
    loadStandInResources({"musicTheme", "musicVesk"});
    auto* base = new Context();
    base->bDeleteWhenFinished = 1;
    game.screens()->push(base);
    const std::string path = game.folder() + "/scene.txt";
    std::ofstream(path, std::ios::binary) << "sounds\nscene " << name << "\nwait Input script: scene " << name
                                          << " ended\n";
    state = game.runScript(path, 4000);
    const std::string log = game.logText();
    started = log.find("Input script: scene " + name + " started.") != std::string::npos;
    const std::string ended = "Input script: scene " + name + " ended at ";
    if (size_t at = log.find(ended); at != std::string::npos) endedAt = std::atof(log.c_str() + at + ended.size());
    const std::regex line("Input script: sound ([A-Za-z0-9]+) at ([0-9.]+), pitch ([0-9.]+)\\.");
    for (std::sregex_iterator i(log.begin(), log.end(), line), end; i != end; ++i)
      sounds.push_back({(*i)[1], std::atof((*i)[2].str().c_str()), std::atof((*i)[3].str().c_str())});
  }
  // True when `at` lies in the first frame at or after `time`.
  static bool firstFrameAfter(double at, double time) { return at >= time - 1e-6 && at < time + FRAME + 1e-6; }
};
