#pragma once
#include <cstdint>

#include "engine/ContextBlender.h"
#include "engine/ObjectRef.h"
#include "game/core/InterpolatedValue.h"
#include "game/core/InterpolatedVector.h"
#include "game/net/RPC.h"

class Starfield;

// The backdrop of a running game: the star field scrolled by the camera at an
// eased velocity, and, where the detail option allows it, a second layer of
// hyperspace streaks that fades in and out. The game controller holds it and
// changes both only through rpcSetVelocity, which every client runs. The
// server never moves it: on a frame where the active role is a server it only
// ticks its children.
class ContextBackground : public ContextBlender {
  KEZ_DECLARE_CLASS(ContextBackground)
 public:
  // The camera's height stays below this: the star image tiles the plane with
  // this period, so taking it off changes nothing on screen.
  static constexpr float WRAP_HEIGHT = 762.0f;
  // Both eased values reach a new target in this many seconds.
  static constexpr float EASE_SECONDS = 0.25f;

  ContextBackground();

  void tickContents(double time, double dt) override;
  // The stars, or, while the hosted server's debug view is shown on this
  // client, a translucent blue sheet over the view instead.
  void renderContents() override;

  // Sends the new scroll velocity (units per second) and hyperspace state to
  // every client and runs it here when this machine is a client.
  void rpcSetVelocity(float vx, float vy, float vz, bool hyperspace);
  // Eases the velocity to (vx, vy, vz) and the hyperspace layer to fully
  // shown or hidden, over EASE_SECONDS.
  void local_setVelocity(float vx, float vy, float vz, bool hyperspace);

  InterpolatedValue hyperspaceFade{1, 1.0f / EASE_SECONDS, true, false};
  // The hyperspace layer, a child; null without one, or once a host's message
  // has deleted it.
  Starfield* hyperspaceField() const;
  ObjectRef hyperspaceLayer;
  InterpolatedVector velocity{1, 1.0f / EASE_SECONDS, true};
};

// ContextBackground::rpcSetVelocity: runs on the clients. A velocity that is
// no number, or infinite, is refused: it would leave the camera nowhere.
class ContextBackgroundSetVelocityRPC : public TargetedRPC<ContextBackground> {
  KEZ_DECLARE_CLASS(ContextBackgroundSetVelocityRPC)
 public:
  explicit ContextBackgroundSetVelocityRPC(ContextBackground* t = nullptr, float x = 0.0f, float y = 0.0f,
                                           float z = 0.0f, bool h = false)
      : TargetedRPC(RUNS_ON_CLIENTS, t), vx(x), vy(y), vz(z), hyperspace(h) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_setVelocity(vx, vy, vz, hyperspace); }

  float vx, vy, vz;
  bool hyperspace;
};
