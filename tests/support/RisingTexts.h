#pragma once
// The rising texts (PointsText) of a role's effect layer, each as
// "TEXT COLOUR DURATION" (colour in 8 hex digits, duration to 0.01 s).
#include <cstdio>
#include <string>
#include <vector>

#include "game/weapons/PointsText.h"
#include "support/WorldGame.h"

inline std::vector<std::string> risingTexts(WorldGame& w, NetRole* r) {
  std::vector<std::string> all;
  KezBase* layer = w.controller(r)->getLayer(GameController::EFFECT_LAYER);
  for (KezBase* c = layer ? layer->firstKezChild() : nullptr; c; c = c->nextKezSibling())
    if (auto* t = dynamic_cast<PointsText*>(c)) {
      char line[96];
      std::snprintf(line, sizeof line, "%s %08X %.2f", t->text.c_str(), unsigned(t->colour), t->duration);
      all.push_back(line);
    }
  return all;
}
