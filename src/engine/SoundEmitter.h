#pragma once

#include "engine/KezBase.h"
#include "engine/KezMath.h"

class Sound;
class SoundChannel;

// A sound slot on a game object: plays one channel at a time and crossfades
// when it changes. Object sounds play on clients only.
class SoundEmitter : public KezBase {
 public:
  // What an emitter needs of the network role being ticked; the game installs
  // `currentRole`. Without a role the emitter acts as on a client.
  struct Role {
    virtual ~Role() = default;
    virtual bool isServer() const = 0;
    virtual bool getExecutesOnServer() const = 0;
    virtual void setExecutesOnServer(bool value) = 0;
  };
  static Role* (*currentRole)();

  SoundEmitter() = default;
  // Fades the current channel out over 0.25 s (it then stops), with or
  // without a current role, so no loop outlives the object.
  ~SoundEmitter() override;
  SoundEmitter(const SoundEmitter&) = delete;
  SoundEmitter& operator=(const SoundEmitter&) = delete;

  // Fades the current channel out over 0.25 s while `sound` starts at pitch
  // 1 + `pitchOffset`, panned by `position`, faded in over `fadeIn` seconds
  // when that is above 0. Nothing on the server.
  void play(Sound* sound, const Vector3& position, float pitchOffset, double fadeIn);
  // Fades the current channel to silence over `time` seconds (it then stops)
  // and lets it go.
  void stop(double time);
  void setPosition(const Vector3& position);
  Sound* getSound() const;

  SoundChannel* currentChannel = nullptr;
};
