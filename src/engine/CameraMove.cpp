#include "engine/CameraMove.h"

void CameraMove::tick(double, double dt) {
  if (weight >= 1.0f) return;
  elapsed += dt;
  // A key without a duration is complete at once.
  double w = duration > 0.0 ? elapsed / duration : 1.0;
  if (!(w > 0.0)) w = 0.0;
  if (w > 1.0) w = 1.0;
  weight = float(w);
}
