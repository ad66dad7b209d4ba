// Messages from the server to a client whose world holds movement drivers
// with every kind of movement: copies of drivers, movements and paths, and
// the movement calls. The client runs the message, then the game goes on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tools/headless/HeadlessClock.cpp"
#include "../tools/headless/HeadlessGame.cpp"
#include "FuzzGame.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/core/MovementOrbit.h"
#include "game/core/MovementSpin.h"
#include "game/core/MovementToTarget.h"

namespace {
// As a base of MotionGame, its constructor runs before the game member is built, so
// fuzzgame::sameDraws(1) is called ahead of the HeadlessGame constructor.
struct SameDraws {
  SameDraws() { fuzzgame::sameDraws(1); }
};

struct MotionGame : SameDraws {
  static HeadlessGame::Options options() {
    HeadlessGame::Options o;
    o.trace = nullptr;
    o.engine = true;
    return o;
  }
  // Builds the world in the server's role, then runs three frames so it reaches the client: driver
  // 0 loops and carries a bezier and a to-target movement, driver 1 tilts in MODE_TILT_HALF and
  // carries an orbit and a spin.
  MotionGame() : game(options()) {
    game.start();
    Server* s = &game.server();
    game.withRole(s, [&] {
      for (int i = 0; i < 2; ++i) {
        auto* d = new MovementDriver();
        s->registerObject(d, 0);
        d->createAnchor();
        d->netActivate();
        // Places driver 0 at x = -100 + 200 * 0 = -100 and driver 1 at x = -100 + 200 * 1 = 100,
        // both at y = 50.
        d->setPlacement(Vector3(-100.0f + 200.0f * float(i), 50, 0), 0.5f, 0);
        s->root->netAddChild(d);
        drivers.push_back(d);
      }
      drivers[0]->setLoop(true);
      drivers[1]->setMode(MovementDriver::MODE_TILT_HALF);
      // The order of these add calls fixes the movements vector as index 0 bezier, 1 to-target, 2
      // orbit, 3 spin, which writeSeeds relies on in its static casts.
      auto* b = add<MovementBezier>(drivers[0]);
      b->setSpeed(0.5f, true);
      b->addPoint(-100, 50, 40, 0);
      b->addPoint(0, 100, 40, -20);
      b->addPoint(100, 0, 0, -40);
      add<MovementToTarget>(drivers[0])->start(80, false, -100, 50, 0);
      add<MovementOrbit>(drivers[1])->start(60, false, 0, 0, 3.0f, true);
      add<MovementSpin>(drivers[1])->start(1, 2);
    });
    game.runFrames(3);
  }

  template <class M>
  M* add(MovementDriver* d) {
    // Each movement is registered with the server before it is attached under its driver, and is
    // recorded in movements for the seed copies.
    M* m = new M();
    game.server().registerObject(m, 0);
    d->netAddChild(m);
    movements.push_back(m);
    return m;
  }

  HeadlessGame game;
  std::vector<MovementDriver*> drivers;
  std::vector<Movement*> movements;
};


// With QMX_WRITE_SEEDS set to a folder: a copy of every driver and movement
// and one message of each movement call, as the server writes them.
void writeSeeds(const char* folder) {
  MotionGame m;
  Server* s = &m.game.server();
  int n = 0;
  // Files are named seed0, seed1 and so on in write order; n is advanced when the path is built,
  // so a file that cannot be opened leaves a gap in the numbering.
  auto save = [&](const Packet& p) {
    std::string path = std::string(folder) + "/seed" + std::to_string(n++);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(p.buffer, 1, size_t(p.size()), f);
      std::fclose(f);
    }
  };
  m.game.withRole(s, [&] {
    // Drivers go first, then movements, so seed0 and seed1 hold driver copies, seed2 to seed5 the
    // four movements, and the twelve calls follow as seed6 to seed17.
    std::vector<KezBase*> objects(m.drivers.begin(), m.drivers.end());
    objects.insert(objects.end(), m.movements.begin(), m.movements.end());
    for (KezBase* o : objects) {
      Packet p(256);
      s->sendCopy(o, &p);
      save(p);
    }
    MovementDriver* d = m.drivers[0];
    auto* b = static_cast<MovementBezier*>(m.movements[0]);
    auto* t = static_cast<MovementToTarget*>(m.movements[1]);
    auto* o = static_cast<MovementOrbit*>(m.movements[2]);
    auto* spin = static_cast<MovementSpin*>(m.movements[3]);
    MovementSetProgressRPC progress(t, 0.5f);
    MovementTimedSetSpeedRPC speed(b, 20, false);
    MovementBezierAddPointRPC point(b, Vector3(50, 50, 0), Vector3(10, 0, 0));
    MovementToTargetStartRPC toTarget(t, 3, true, Vector3(10, 20, 0));
    MovementOrbitStartRPC orbit(o, 1, true, Vector3(5, 5, 0), 6.2831855f, false);
    MovementSpinStartRPC spinStart(spin, 0.5f, -1);
    MovementDriverCreateAnchorRPC anchor(d);
    MovementDriverClearRPC clear(m.drivers[1]);
    MovementDriverSetPlacementRPC placement(d, Vector3(1, 2, 0), 3, 0.5f);
    MovementDriverSetLoopRPC loop(d, false);
    MovementDriverSetModeRPC mode(d, 2);
    MovementDriverSetRemoveWhenDoneRPC done(d, true);
    // Each call gets its own packet, written by sendRPC and saved as one seed.
    for (RPC* call : std::initializer_list<RPC*>{&progress, &speed, &point, &toTarget, &orbit, &spinStart, &anchor,
                                                  &clear, &placement, &loop, &mode, &done}) {
      Packet p(64);
      s->sendRPC(call, &p);
      save(p);
    }
  });
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzgame::prepare(argc, argv, writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A client made from the host's world runs the input, then goes on for a
  // frame, drawn.
  fuzzgame::ForgetsDrawnCalls forgets;
  MotionGame& m = fuzzgame::madeOnce<MotionGame>();
  return fuzzgame::runOnKeptClient(m, m.game.client(), data, size, 1, true);
}
