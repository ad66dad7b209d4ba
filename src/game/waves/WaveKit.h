#pragma once
#include <cstdint>
#include <initializer_list>

#include "engine/KezMath.h"

class Enemy;
class EnemyGroup;
class MovementBezier;
class MovementDriver;
class MovementSpin;
class MovementToTarget;
class NetRole;
class WaveEnemyA;
class WaveEnemyB;
class Zorblet;

// The steps every wave builder repeats, in the one order that gives every
// machine the same network ids: an object is made, registered with no preset
// id, sent its construct call and activated before anything else is done to
// it; a movement is registered, configured, activated and then queued on its
// enemy's driver. The builders run on every machine in step, so nothing here
// may depend on the machine.
class WaveKit {
 public:
  // One control point of a Bezier path and its tangent.
  struct PathPoint {
    float x, y, tx, ty;
  };

  explicit WaveKit(NetRole* role) : role(role) {}


  // Registered, constructed and activated; T's construct takes no value.
  template <class T>
  T* made() {
    T* object = new T();
    adopt(object);
    object->construct();
    object->netActivate();
    return object;
  }
  // Registers an object made by the caller (before its construct call).
  void adopt(Enemy* object);

  EnemyGroup* group();
  WaveEnemyA* timedQueue(double firstDelay, double minDelay, double maxDelay);
  WaveEnemyB* countedQueue(int32_t maxActive);
  // A zorblet with the style flag set when asked, and the skin when `skin`
  // is 0 or more (held to the zorblets' skins).
  Zorblet* zorblet(bool styleFlag, int32_t skin = -1);

  // Queued on `e`'s driver. endWeight below 0 keeps the driver's weight.
  MovementBezier* bezier(Enemy* e, float speed, bool isRate, std::initializer_list<PathPoint> points,
                         float endWeight = -1.0f);
  MovementToTarget* toTarget(Enemy* e, float speed, bool isRate, const Vector3& end);
  MovementSpin* spin(Enemy* e, float heading, float spinSpeed);

  // A container that rides along in its group's frame: its driver takes the
  // group's frame whole (weight 1) from where it stands.
  static void rideInFrame(Enemy* e);
  static MovementDriver* driverOf(Enemy* e);

  // A skin within the zorblets' 0..24.
  static int32_t heldSkin(int32_t skin);

  NetRole* role;
};
