/*
 * Builds and plays one story break. scenesOfType, reached through the swappable sceneMaker, makes
 * a type's scenes, and netPostReplicate appends them once, on clients only, to `scenes` and covers
 * the screen. tickContents then plays the list front first. A finished or skipped front scene is
 * exited and deleted, the next scene is entered as it reaches the front and the cover opens, and
 * an empty list finishes the stack. Types outside 1 to 14 build nothing, and
 * OverlayStackSetTypeRPC refuses them.
 */
#include "game/frontend/OverlayStack.h"

#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezInput.h"
#include "engine/ResourceManager.h"
#include "engine/SoundStream.h"
#include "engine/SpiralEffect.h"
#include "game/records/Configuration.h"
#include "game/core/Global.h"
#include "game/play/RootObject.h"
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
#include "game/frontend/StoryScenes.h"
#include "game/frontend/FrontendCommon.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(OverlayStack, "_02613118", ContextOverlay);
KEZ_IMPLEMENT_CLASS(OverlayStackSetTypeRPC, "_e78c9a80", RPC);

namespace {
// Type 0, the factory's default, fails, as does anything above LAST_TYPE (14), so an unset or
// out-of-range stack builds no scenes.
bool validType(int32_t type) { return type >= 1 && type <= OverlayStack::LAST_TYPE; }

// The game opens its story breaks as stacks of this layer's scenes.
const bool storyMade = (StoryOverlay::make = []() -> StoryOverlay* { return new OverlayStack(); }, true);
}  // namespace

std::vector<Context*> (*OverlayStack::sceneMaker)(int32_t) = &OverlayStack::scenesOfType;

std::vector<Context*> OverlayStack::scenesOfType(int32_t type) {
  // Type 14 (after a won mission) has no scenes.
  std::vector<Context*> list;
  // Without the loader's resources (headless runners, games in tests) there
  // is nothing to show a story with.
  if (!storyResourcesLoaded()) {
    KEZ_LOG("Story break %d: the story's resources are not loaded; no scenes.", int(type));
    return list;
  }
  if (type == 1) {
    list.push_back(new CutsceneGalaxy());
    list.push_back(new CutsceneStoryStart());
    list.push_back(new CutsceneStationReveal());
  }
  if (type == 2) {
    list.push_back(new CutsceneBeamFight());
    list.push_back(new CutsceneSolarSystem());
    list.push_back(new CutsceneHungryHero());
  }
  // Types 3 to 12 open with the map. Type 3 shows chapter 1 and type 12 shows chapter 10, while
  // type 13 gets no map.
  if (type >= 3 && type <= 12) {
    // Type t plays before planet t - 1: the trip from chapter t - 2 to the next.
    const int32_t chapter = type - 2;
    // Types 4, 7 and 10 (chapters 2, 5 and 8) take the other stream. If the resource found is not
    // a SoundStream, the cast gives null.
    const bool veskMusic = type == 4 || type == 7 || type == 10;
    auto* music = dynamic_cast<SoundStream*>(kez->resourceManager->find(veskMusic ? "musicVesk" : "musicTheme", true));
    list.push_back(new CutsceneChapterMap(chapter, music));
  }
  // After the chapter map of the later breaks, and the last break's two.
  switch (type) {
    // Types 1, 2 and 14 add nothing here, and type 13 gets its two scenes without a map.
    case 3: list.push_back(new CutsceneFoodStop()); break;
    case 4: list.push_back(new CutscenePizza()); break;
    case 5: list.push_back(new CutsceneLostAgain()); break;
    case 6: list.push_back(new CutsceneComets()); break;
    case 7: list.push_back(new CutsceneConstruction()); break;
    case 8: list.push_back(new CutsceneMemories()); break;
    case 9: list.push_back(new CutsceneWarpChase()); break;
    case 10: list.push_back(new CutsceneAlmostComplete()); break;
    case 11: list.push_back(new CutsceneWindshield()); break;
    case 12: list.push_back(new CutsceneAsteroidNap()); break;
    case 13:
      list.push_back(new CutsceneArrival());
      list.push_back(new CutsceneCountdown());
      break;
    default: break;
  }
  return list;
}

OverlayStack::~OverlayStack() { scenes.deleteChildren(); }

void OverlayStack::serialize(Packet& packet) {
  KezBase::serialize(packet);
  packet.doInt(&type);
}

Context* OverlayStack::currentScene() const { return dynamic_cast<Context*>(scenes.firstKezChild()); }

void OverlayStack::netPostReplicate() {
  NetRole* role = currentRole();
  if (!role || role->isServer || bBuilt) return;
  // Activation and a replication image both arrive here: one list.
  bBuilt = 1;
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  if (validType(type)) {
    for (Context* scene : sceneMaker(type)) scenes.append(scene);
  } else {
    NET_LOG("Unknown overlay stack type %d: no scenes.", int(type));
  }
  // The screen starts fully covered. tickContents lowers the target to 0 when the first scene
  // enters, which opens the cover onto that scene.
  if (SpiralEffect* cover = transition()) cover->level = cover->target = 1.0f;
}

bool OverlayStack::skipPressed() const {
  NetRole* role = currentRole();
  RootObject* root = RootObject::of(role);
  const KezInput* input = kez ? kez->input : nullptr;
  if (!input || (root && root->chatInput)) return false;
  if (input->anyMouseButtonPressed()) return true;
  const int player = role && role->bSecondLocalPlayer ? 1 : 0;
  // The second local player's fire key sits in the slot after KEY_FIRE. Without the global
  // configuration, the default keys are read instead.
  const int32_t key = global ? global->configuration.keys[Configuration::KEY_FIRE + player]
                             : Configuration::DEFAULT_KEYS[Configuration::KEY_FIRE + player];
  return input->newlyDownForGame(key);
}

void OverlayStack::tickContents(double time, double dt) {
  ContextOverlay::tickContents(time, dt);
  if (Context* top = currentScene()) {
    // A skip only marks the scene finished, so the scene goes through the same exit and delete
    // below in this same tick.
    if (skipPressed()) top->bFinished = 1;
    if (top->bFinished) {
      top->onExit(true);
      scenes.remove(top);
      delete top;
    }
  }
  Context* top = currentScene();
  // An empty list, whether played out or never built, finishes the stack without ticking anything.
  if (!top) {
    bFinished = 1;
    return;
  }
  // onEnter runs only on the tick a scene first reaches the front, and each such change opens the
  // cover again.
  if (top != lastTop) {
    top->onEnter(true);
    if (SpiralEffect* cover = transition()) cover->target = 0.0f;
  }
  top->tickContext(time, dt);
  lastTop = top;
}

void OverlayStack::renderContents() {
  Context::renderContents();
  if (Context* top = currentScene()) top->renderContext();
}

void OverlayStack::onExit(bool) {
  // Only the playing scene is exited; scenes never entered are simply freed by the destructor.
  if (Context* top = currentScene()) top->onExit(true);
  if (kez && kez->audio) kez->audio->fadeOutMusic(MUSIC_FADE);
}

void OverlayStack::rpcSetType(int32_t newType) {
  OverlayStackSetTypeRPC m(this, newType);
  m.run();
}

void OverlayStackSetTypeRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&type);
}

// A type such as 0 or 15 is refused here, so execute never sets one.
bool OverlayStackSetTypeRPC::isValid() const { return target && validType(type); }
