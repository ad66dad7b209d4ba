/*
 * Drives the backdrop of a running game. The constructor always adds a plain star field. Only on a
 * machine that is not the server, and with detail at least 1, it also adds a hyperspace field
 * whose alpha starts at zero. On clients, each tick eases the velocity and the fade, writes the
 * fade into that field's alpha, and moves the blend camera by velocity × dt. rpcSetVelocity runs
 * the message, and its execute calls local_setVelocity, which only sets the targets that later
 * ticks ease toward.
 */
#include "game/widgets/ContextBackground.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/CameraBlend.h"
#include "engine/GameServices.h"
#include "engine/KezMath.h"
#include "game/core/Global.h"
#include "game/widgets/Starfield.h"
#include "game/net/NetRole.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(ContextBackground, "_1cef93a5", ContextBlender);
KEZ_IMPLEMENT_CLASS(ContextBackgroundSetVelocityRPC, "_b364b2e3", RPC);

namespace {
bool onServer() {
  NetRole* role = currentRole();
  return role && role->isServer;
}

// A float that travels as 4 raw bytes.
void doRawFloat(Packet* p, float* value) {
  double d = *value;
  p->doFloat32(&d);
  *value = float(d);
}
}  // namespace

ContextBackground::ContextBackground() {
  append(new Starfield(false));
  NetRole* role = currentRole();
  if (role && role->isServer) return;
  // Presentation only: nothing made here may reach the server's side.
  uint8_t unused = 0;
  // For this scope bExecutesOnServer is held at 0; without a role, the scope holds a local byte
  // instead.
  RoleFlagScope clientSide(role ? role->bExecutesOnServer : unused, 0);
  if (getDetailLevelOption() < 1) return;
  auto* field = new Starfield(true);
  append(field);
  // The alpha is cleared so the streaks stay invisible until a tick writes the fade into it.
  field->colour &= 0x00FFFFFF;
  hyperspaceLayer.set(field);
}

Starfield* ContextBackground::hyperspaceField() const { return static_cast<Starfield*>(hyperspaceLayer.get()); }

void ContextBackground::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  NetRole* role = currentRole();
  if (role && role->isServer) return;
  uint8_t unused = 0;
  RoleFlagScope clientSide(role ? role->bExecutesOnServer : unused, 0);

  velocity.tick(time, dt);
  if (Starfield* field = hyperspaceField()) {
    hyperspaceFade.tick(time, dt);
    // A fade of 0.5 gives 127.5, truncated to 127, so the alpha byte becomes 0x7F.
    const auto alpha = uint32_t(int32_t(hyperspaceFade.value * 255.0f));
    field->colour = (field->colour & 0x00FFFFFF) | (alpha << 24);
  }
  CameraBlend* view = getCameraBlend();
  if (!view) return;
  // The blend camera starts every tick from its origin: that is what moves.
  Vector3 at = view->origin;
  at.x += float(dt * velocity.position.x);
  at.y += float(dt * velocity.position.y);
  at.z += float(dt * velocity.position.z);
  // One subtraction per tick and only upward: a height of 770 becomes 8.
  if (at.y > WRAP_HEIGHT) at.y -= WRAP_HEIGHT;
  view->origin = view->position = at;
}

void ContextBackground::renderContents() {
  auto* server = dynamic_cast<NetRole*>(getHostedServer());
  // On a client that hosts a server with bDrawWorld set, the view gets a translucent blue
  // rectangle in place of the stars.
  if (!onServer() && server && server->bDrawWorld) {
    if (camera) {
      const ViewRect r = camera->getViewRect(0.0f);
      const float rect[4] = {r.left, r.top, r.right, r.bottom};
      drawFilledRect(rect, 0x800000FF);
    }
    return;
  }
  Context::renderContents();
}

void ContextBackground::rpcSetVelocity(float vx, float vy, float vz, bool hyperspace) {
  ContextBackgroundSetVelocityRPC m(this, vx, vy, vz, hyperspace);
  m.run();
}

void ContextBackground::local_setVelocity(float vx, float vy, float vz, bool hyperspace) {
  velocity.setTarget(Vector3(vx, vy, vz));
  hyperspaceFade.setTarget(hyperspace ? 1.0f : 0.0f, 0.0f);
}

void ContextBackgroundSetVelocityRPC::serialize(Packet* p) {
  serializeTarget(p);
  doRawFloat(p, &vx);
  doRawFloat(p, &vy);
  doRawFloat(p, &vz);
  p->doBool(&hyperspace);
}

// A message is refused without a target or when any component is not finite.
bool ContextBackgroundSetVelocityRPC::isValid() const {
  return target && std::isfinite(vx) && std::isfinite(vy) && std::isfinite(vz);
}
