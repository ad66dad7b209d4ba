/*
 * Makes story scenes by name for the input script. makeStoryScene looks the name up in the SCENES
 * table and hands the script's words to that row's maker. The maker checks the words and either
 * returns a new scene or leaves the reason in `problem`. A static initializer installs
 * makeStoryScene as InputScript::sceneMaker. storyResourcesLoaded checks that every resource the
 * scenes use is present.
 */
#include "game/frontend/StoryScenes.h"

#include <cstdlib>

#include "engine/InputScript.h"
#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "engine/SoundStream.h"
#include "game/frontend/CutsceneAlmostComplete.h"
#include "game/frontend/CutsceneArrival.h"
#include "game/frontend/CutsceneAsteroidNap.h"
#include "game/frontend/CutsceneBeamFight.h"
#include "game/frontend/CutsceneChapterMap.h"
#include "game/frontend/CutsceneComets.h"
#include "game/frontend/CutsceneConstruction.h"
#include "game/frontend/CutsceneCountdown.h"
#include "game/frontend/CutsceneFoodStop.h"
#include "game/frontend/CutsceneGalaxy.h"
#include "game/frontend/CutsceneHungryHero.h"
#include "game/frontend/CutsceneLostAgain.h"
#include "game/frontend/CutsceneMemories.h"
#include "game/frontend/CutscenePizza.h"
#include "game/frontend/CutsceneSolarSystem.h"
#include "game/frontend/CutsceneStationReveal.h"
#include "game/frontend/CutsceneStoryStart.h"
#include "game/frontend/CutsceneWarpChase.h"
#include "game/frontend/CutsceneWindshield.h"

namespace {

struct SceneRow {
  const char* name;
  // Makes the scene, or returns null with the reason.
  Context* (*make)(const std::vector<std::string>& args, std::string& problem);
};

// Any word at all is refused, and the reason is left in problem.
bool noArguments(const std::vector<std::string>& args, std::string& problem) {
  if (args.empty()) return true;
  problem = "it takes no arguments";
  return false;
}

// A whole number within [low, high].
bool wholeNumber(const std::string& word, int32_t low, int32_t high, int32_t& value) {
  // At most nine characters, sign included, so the digits always fit an int64_t without overflow.
  // A leading '+' or a space is refused.
  if (word.empty() || word.size() > 9) return false;
  size_t i = word[0] == '-' ? 1 : 0;
  // A lone "-" has no digits.
  if (i == word.size()) return false;
  int64_t v = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    v = v * 10 + (word[i] - '0');
  }
  if (word[0] == '-') v = -v;
  // The range is checked after the sign is applied. With [-999999, 999999], "-42" gives -42 but
  // "1234567" is refused, and value is left untouched on any refusal.
  if (v < low || v > high) return false;
  value = int32_t(v);
  return true;
}

Context* galaxy(const std::vector<std::string>& args, std::string& problem) {
  return noArguments(args, problem) ? new CutsceneGalaxy() : nullptr;
}

// A scene made without arguments.
template <class Scene>
Context* plain(const std::vector<std::string>& args, std::string& problem) {
  return noArguments(args, problem) ? new Scene() : nullptr;
}

// CHAPTER MUSIC: the chapter just completed and the name of a music stream.
// A chapter outside the map is the scene's own to hold; the number itself
// must be one.
Context* chapterMap(const std::vector<std::string>& args, std::string& problem) {
  int32_t chapter = 0;
  // The line needs exactly two words. "3 musicTheme" passes, while a missing music name or a
  // chapter such as "3a" gets the single usage message.
  if (args.size() != 2 || !wholeNumber(args[0], -999999, 999999, chapter)) {
    problem = "it takes a chapter number and a music name";
    return nullptr;
  }
  // A name that exists but is not a SoundStream is refused the same way as a missing one.
  auto* stream = dynamic_cast<SoundStream*>(kez->resourceManager->find(args[1], false));
  if (!stream) {
    problem = "there is no music " + args[1];
    return nullptr;
  }
  return new CutsceneChapterMap(chapter, stream);
}

// The table is searched top to bottom and the first row with the name wins; a scene without a row
// cannot be made from a script.
const SceneRow SCENES[] = {
    {"CutsceneChapterMap", &chapterMap},
    {"CutsceneGalaxy", &galaxy},
    {"CutsceneStoryStart", &plain<CutsceneStoryStart>},
    {"CutsceneStationReveal", &plain<CutsceneStationReveal>},
    {"CutsceneBeamFight", &plain<CutsceneBeamFight>},
    {"CutsceneSolarSystem", &plain<CutsceneSolarSystem>},
    {"CutsceneHungryHero", &plain<CutsceneHungryHero>},
    // The later chapter breaks and the last one.
    {"CutsceneAlmostComplete", &plain<CutsceneAlmostComplete>},
    {"CutsceneArrival", &plain<CutsceneArrival>},
    {"CutsceneAsteroidNap", &plain<CutsceneAsteroidNap>},
    {"CutsceneComets", &plain<CutsceneComets>},
    {"CutsceneConstruction", &plain<CutsceneConstruction>},
    {"CutsceneCountdown", &plain<CutsceneCountdown>},
    {"CutsceneFoodStop", &plain<CutsceneFoodStop>},
    {"CutsceneLostAgain", &plain<CutsceneLostAgain>},
    {"CutsceneMemories", &plain<CutsceneMemories>},
    {"CutscenePizza", &plain<CutscenePizza>},
    {"CutsceneWarpChase", &plain<CutsceneWarpChase>},
    {"CutsceneWindshield", &plain<CutsceneWindshield>},
};

// Installed before main: the script's maker is a plain pointer, set here once.
const bool installed = (InputScript::sceneMaker = &makeStoryScene, true);

}  // namespace

bool storyResourcesLoaded() {
  static const char* const NEEDED[] = {"musicTheme", "musicVesk",     "galaxy:0",   "glint:0",     "ladder",
                                       "mapMarker:0", "spaceship360:0", "exhaustSpaceship:0", "speechBubble:1",
                                       "pop",         "speechBeep",     "fontLarge",  "fontSmallOutline",
                                       "fontMedium"};
  // Without the engine or its resource manager, nothing counts as loaded.
  if (!kez || !kez->resourceManager) return false;
  // One missing name is enough to return false, so every scene stays off until the whole set is
  // in.
  for (const char* name : NEEDED)
    if (!kez->resourceManager->find(name, false)) return false;
  return true;
}

Context* makeStoryScene(const std::string& name, const std::vector<std::string>& args, std::string& problem) {
  (void)installed;
  for (const SceneRow& row : SCENES)
    if (row.make && name == row.name) return row.make(args, problem);
  problem = "no story scene has that name";
  return nullptr;
}
