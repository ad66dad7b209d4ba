#pragma once
#include <cstdint>
#include <vector>

#include "game/play/StoryOverlay.h"
#include "game/net/RPC.h"

// The story between planets: a shared overlay that holds the story scenes
// of its stack type and plays them one after another while the game waits.
// The sequencer makes it on the server, sets its type on every machine and
// activates it; each client builds its own list of scenes (the server builds
// none) and covers the screen. A click or the fire key (player 2's on the
// client of the second player at one computer) skips the current scene on
// that client only, unless a chat line is being typed. When a client's list
// runs out, or its player presses Escape, the stack asks to be closed, and
// the first such request closes it on every machine; leaving fades the
// music out over 1.0 s.
//
// Stack type 1 is played at the start of a game, n + 1 before planet n (1 to
// 12), 14 after a won mission; each type's scenes are listed in scenesOfType.
//
// Registered; the factory makes an empty stack of type 0. Replication, after
// the object base's child list: the type (signed varint). A type outside 1
// to 14 from a peer builds no scene: the stack closes like an empty one.
class OverlayStack : public StoryOverlay {
  KEZ_DECLARE_CLASS(OverlayStack)
 public:
  static constexpr int32_t LAST_TYPE = 14;
  // Seconds over which the music fades when the stack closes.
  static constexpr double MUSIC_FADE = 1.0;

  OverlayStack() = default;
  // The scenes still held go with the stack.
  ~OverlayStack() override;

  void serialize(Packet& packet) override;
  // On a client, once: the scenes of the type, and the screen covered.
  void netPostReplicate() override;
  void onExit(bool popped) override;
  void tickContents(double time, double dt) override;
  void renderContents() override;

  // Remote call (server and every client): the stack's type.
  void rpcSetType(int32_t newType) override;
  void setType(int32_t newType) { type = newType; }

  // The scene being played, or null.
  Context* currentScene() const;

  // The scenes of a stack type (1 to 13), in playing order, made anew; none
  // for 14 (after a won mission), for any other type, and when the story's
  // resources are not loaded.
  static std::vector<Context*> scenesOfType(int32_t type);
  // What builds a type's scenes (scenesOfType unless a test plays its own).
  static std::vector<Context*> (*sceneMaker)(int32_t type);

  int32_t type = 0;
  // The scene entered last: compared, never followed.
  const Context* lastTop = nullptr;
  // Holds the scenes in playing order; not a child, so the stack drives them.
  KezBase scenes;
  uint8_t bBuilt = 0;

 private:
  bool skipPressed() const;
};

// From a peer: a type outside 1 to 14 is refused.
class OverlayStackSetTypeRPC : public TargetedRPC<OverlayStack> {
  KEZ_DECLARE_CLASS(OverlayStackSetTypeRPC)
 public:
  OverlayStackSetTypeRPC(OverlayStack* t = nullptr, int32_t ty = 0) : TargetedRPC(3, t), type(ty) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->setType(type); }
  int32_t type;
};
