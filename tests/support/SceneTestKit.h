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
#include "engine/InputScript.h"
#include "engine/Skin.h"
#include "engine/SoundStream.h"
#include "game/frontend/ContextCutscene.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MessageDisplay.h"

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
    for (const resources::ResourceRow& row : resources::manifest())
      if ((row.kind == resources::Kind::Sprite || row.kind == resources::Kind::Sample) &&
          !kez->resourceManager->find(row.name, false))
        Loader::loadFile(row);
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
