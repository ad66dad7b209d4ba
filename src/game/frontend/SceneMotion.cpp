/*
 * Puts a prop at its eased place along a move. The endpoints, written in half views, are scaled by
 * the cutscene's current half width and half height.
 */
#include "game/frontend/SceneMotion.h"

#include "engine/KezMath.h"
#include "engine/Renderable.h"
#include "game/frontend/ContextCutscene.h"

void SceneMotion::run(Renderable* object, double time) const {
  if (!object || time < start || time >= end) return;
  const float hw = float(ContextCutscene::halfWidth()), hh = float(ContextCutscene::halfHeight());
  Vector3 at;
  interpolateVector(at, Vector3(fromX * hw, fromY * hh, 0.0f), Vector3(toX * hw, toY * hh, 0.0f),
                    float((time - start) * rate), curve);
  object->setPosition(at.x, at.y, at.z);
}
