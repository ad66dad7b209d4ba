/*
 * Shared helpers for local visual effects: scaled random draws, fan placement, resource lookup by
 * name, and the rules for adding effects to the game's layers. Effects are built only on client
 * roles, with the role's executes-on-server flag cleared while `make` runs.
 */
#include "game/weapons/EffectKit.h"

#include <cmath>

#include "engine/ErrorManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezBase.h"
#include "engine/KezRand.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "engine/Skin.h"
#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

namespace {

// The resource of that name and class, null without an engine.
template <class T>
T* findResource(const std::string& name, const char* what) {
  // Without an engine or resource manager, this returns null without reporting an error.
  if (!kez || !kez->resourceManager) return nullptr;
  T* found = dynamic_cast<T*>(kez->resourceManager->find(name, true));
  // A name that is missing or of the wrong class is reported, and null is still returned.
  if (!found) KEZ_ERROR(Kez::format("Resource '%s' is not %s.", name.c_str(), what));
  return found;
}

}  // namespace

// For example, a draw of 16384 gives 0.5.
float EffectKit::random() { return float(kezRand()) * (1.0f / 32768.0f); }

EffectKit::FanPlace EffectKit::fanDraw(float direction, float spread, float distanceMin, float distanceMax) {
  const float r1 = random();
  // Maps r1 to u in [-1, 1).
  const float u = 2.0f * r1 - 1.0f;
  // For example, direction 0, spread π and u 0.5 give an angle of π/4.
  const float angle = direction + spread * 0.5f * u;
  const float r2 = random();
  float distance = distanceMin + (distanceMax - distanceMin) * r2;
  // With u = 0 the full distance is kept, and it falls towards 0 as |u| nears 1; a spread of 2π or
  // more skips this.
  if (double(spread) < double(TWO_PI)) distance = distance * std::cos(u * (PI / 2.0f));
  return {angle, distance};
}

Skin* EffectKit::frame(const std::string& name) { return findResource<Skin>(name, "a sprite frame"); }

Texture* EffectKit::sheet(const std::string& name) { return findResource<Texture>(name, "a sprite sheet"); }

FontQuad* EffectKit::font(const std::string& name) { return findResource<FontQuad>(name, "a font"); }

Sound* EffectKit::sound(const std::string& name) { return findResource<Sound>(name, "a sound"); }

void EffectKit::tickSpawner(KezBase* spawner, double time, double dt) {
  // Calls the base tick directly, so a spawner's own tick override can call this without
  // recursing.
  spawner->KezBase::tick(time, dt);
  // A spawner that never had children is also marked for deletion.
  if (!spawner->firstChild) spawner->deleteMe = 1;
}

void EffectKit::addToEffectLayer(const std::function<KezBase*()>& make) {
  NetRole* role = currentRole();
  // Returns before `make` runs, so servers and role-less runs draw no random numbers.
  if (!role || role->isServer) return;
  GameController* gc = GameController::current();
  KezBase* layer = gc ? gc->getLayer(GameController::EFFECT_LAYER) : nullptr;
  if (!layer) return;
  // RoleFlagScope puts the flag back when this scope ends.
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  // A null result adds nothing.
  if (KezBase* effect = make()) layer->append(effect);
}

void EffectKit::addToLayer(int layer, bool first, const std::function<KezBase*()>& make) {
  NetRole* role = currentRole();
  // Layer indices outside 0..LAYER_COUNT-1 are ignored.
  if (!role || role->isServer || layer < 0 || layer >= GameController::LAYER_COUNT) return;
  GameController* gc = GameController::current();
  KezBase* into = gc ? gc->getLayer(GameController::Layer(layer)) : nullptr;
  if (!into) return;
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  KezBase* effect = make();
  if (!effect) return;
  // Prepending puts the effect first, so it is drawn beneath its layersiblings.
  if (first) into->prepend(effect);
  else into->append(effect);
}
