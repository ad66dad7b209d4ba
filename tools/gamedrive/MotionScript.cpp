/*
 * Runs a text script of movement commands against a headless game and prints where each driver
 * ends up. Each line is stripped of its `#` comment and split into words. `driver` creates a named
 * driver on the server, and the movement verbs attach a new movement object to an existing driver.
 * The driver's name and object id are kept in `drivers_`, so `print` can find the same object by
 * id in every role after a `run`. `line_` counts the lines read so that `fail` can report where
 * the script went wrong.
 */
#include "MotionScript.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "HeadlessGame.h"
#include "engine/Kez.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/core/MovementOrbit.h"
#include "game/core/MovementSpin.h"
#include "game/core/MovementToTarget.h"
#include "game/play/RootObject.h"
#include "game/net/Server.h"

namespace {
// Accepts only a whole word that parses completely: empty text, trailing characters ("2.5x" stops
// at 'x'), non-finite values and magnitudes above 1e30 are rejected, so the float conversion stays
// finite.
bool number(const std::string& word, float* out) {
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  if (word.empty() || *end || !std::isfinite(v) || std::fabs(v) > 1e30) return false;
  *out = float(v);
  return true;
}

// Three decimals; a value that rounds to zero prints without a sign.
std::string decimals(float v) {
  std::string s = Kez::format("%.3f", double(v));
  return s == "-0.000" ? "0.000" : s;
}
}  // namespace

// Returns false so callers can write `return fail(...)`; the message carries the number of the
// line being read.
bool MotionScript::fail(const std::string& why) {
  error_ = Kez::format("line %d: ", line_) + why;
  return false;
}

// Resolves a name through the id recorded at creation, so the same name finds the server's object
// or that role's copy of it; the result is null if the id is unknown in that role or is not a
// driver.
MovementDriver* MotionScript::driverOn(NetRole* role, const std::string& name) {
  for (const Named& d : drivers_)
    if (d.name == name) return dynamic_cast<MovementDriver*>(role->lookupObject(d.id));
  return nullptr;
}

bool MotionScript::run(std::istream& in) {
  for (std::string line; std::getline(in, line);) {
    ++line_;
    // Stops at the first failing line, and the lines after it are never read.
    if (!command(line)) return false;
  }
  return true;
}

bool MotionScript::command(const std::string& text) {
  // Everything from the first '#' on is dropped; blank and comment-only lines succeed without
  // doing anything.
  std::string line = text.substr(0, text.find('#'));
  std::istringstream words(line);
  std::vector<std::string> w;
  for (std::string s; words >> s;) w.push_back(s);
  if (w.empty()) return true;
  const std::string& verb = w[0];
  // Every number after the fixed words; `from` is the index of the first.
  std::vector<float> v;
  // Fails through `fail`, which sets `error_`, so the `run` branch can tell a bad number (message
  // kept) from a wrong word count (usage message).
  auto numbers = [&](size_t from) {
    v.clear();
    for (size_t i = from; i < w.size(); ++i) {
      float f = 0;
      if (!number(w[i], &f)) return fail("'" + w[i] + "' is not a number");
      v.push_back(f);
    }
    return true;
  };
  Server* server = &game_.server();

  if (verb == "run") {
    // "run 1.5" gives v = {1.5}; "run x" keeps the not-a-number message; a bare "run" gets the
    // usage text.
    if (w.size() != 2 || !numbers(1)) return error_.empty() ? fail("usage: run SECONDS") : false;
    if (v[0] < 0) return fail("a run cannot go back in time");
    game_.runSeconds(v[0]);
    print();
    return true;
  }
  if (verb == "driver") {
    if (w.size() != 4) return fail("usage: driver NAME X Y");
    if (driverOn(server, w[1])) return fail("driver '" + w[1] + "' exists already");
    if (!numbers(2)) return false;
    game_.withRole(server, [&] {
      auto* d = new MovementDriver();
      server->registerObject(d, 0);
      d->createAnchor();
      d->netActivate();
      d->setPlacement(Vector3(v[0], v[1], 0.0f), 0.0f, 0.0f);
      server->root->netAddChild(d);
      // The id is read after `registerObject`, which has given the driver the id that later
      // lookups in every role use.
      drivers_.push_back({w[1], d->objectUID});
    });
    return true;
  }
  // The verb is checked before the driver, so a mistyped verb is not reported as a missing driver.
  if (w.size() < 2) return fail("unknown command '" + verb + "'");
  MovementDriver* driver = driverOn(server, w[1]);
  if (verb != "bezier" && verb != "target" && verb != "orbit" && verb != "spin" && verb != "loop")
    return fail("unknown command '" + verb + "'");
  if (!driver) return fail("no driver named '" + w[1] + "'");

  if (verb == "loop") {
    if (w.size() != 3 || (w[2] != "0" && w[2] != "1")) return fail("usage: loop NAME 0|1");
    game_.withRole(server, [&] { driver->setLoop(w[2] == "1"); });
    return true;
  }
  if (verb == "spin") {
    if (w.size() != 4) return fail("usage: spin NAME HEADING SPEED");
    if (!numbers(2)) return false;
    game_.withRole(server, [&] {
      auto* m = new MovementSpin();
      server->registerObject(m, 0);
      m->start(v[0], v[1]);
      m->netActivate();
      driver->netAddChild(m);
    });
    return true;
  }
  // The timed movements: NAME rate|speed V ...
  if (w.size() < 4 || (w[2] != "rate" && w[2] != "speed"))
    return fail("usage: " + verb + " NAME rate|speed V ...");
  const bool rate = w[2] == "rate";
  bool clockwise = false;
  if (verb == "orbit") {
    if (w.size() != 8 || (w[7] != "cw" && w[7] != "ccw"))
      return fail("usage: orbit NAME rate|speed V CX CY SWEEP cw|ccw");
    clockwise = w[7] == "cw";
    // Drops the cw|ccw word so `numbers(3)` sees only V CX CY SWEEP.
    w.pop_back();
  }
  if (!numbers(3)) return false;
  if (verb == "target" && v.size() != 3) return fail("usage: target NAME rate|speed V X Y");
  // V followed by groups of four numbers: 5 numbers make one point, 9 make two, and 7 is refused.
  if (verb == "bezier" && (v.size() < 5 || (v.size() - 1) % 4 != 0))
    return fail("usage: bezier NAME rate|speed V X Y TX TY [X Y TX TY]...");
  game_.withRole(server, [&] {
    MovementTimed* m = nullptr;
    if (verb == "bezier") {
      auto* b = new MovementBezier();
      server->registerObject(b, 0);
      b->setSpeed(v[0], rate);
      // With 9 numbers the points start at indexes 1 and 5; `i + 3 < size` keeps each group of
      // four inside `v`.
      for (size_t i = 1; i + 3 < v.size(); i += 4) b->addPoint(v[i], v[i + 1], v[i + 2], v[i + 3]);
      m = b;
    } else if (verb == "target") {
      auto* t = new MovementToTarget();
      server->registerObject(t, 0);
      t->start(v[0], rate, v[1], v[2], 0.0f);
      m = t;
    } else {
      auto* o = new MovementOrbit();
      server->registerObject(o, 0);
      o->start(v[0], rate, v[1], v[2], v[3], clockwise);
      m = o;
    }
    m->netActivate();
    driver->netAddChild(m);
  });
  return true;
}

void MotionScript::print() {
  for (NetRole* role : game_.roles()) {
    for (const Named& named : drivers_) {
      // A driver is reported as missing in a role that has no object with its id, for example a
      // client that has not received it yet.
      MovementDriver* d = driverOn(role, named.name);
      if (!d) {
        game_.trace("%s %s missing", game_.label(role).c_str(), named.name.c_str());
        continue;
      }
      game_.trace("%s %s %s %s %s %d", game_.label(role).c_str(), named.name.c_str(),
                  decimals(d->worldPosition.x).c_str(), decimals(d->worldPosition.y).c_str(),
                  decimals(d->worldAngle).c_str(), d->getQueuedCount());
    }
  }
}
