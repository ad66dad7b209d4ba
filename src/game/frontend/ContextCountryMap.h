#pragma once
#include "engine/Context.h"
#include "engine/KezMath.h"

class MenuButton;
class MenuCountry;
class Renderable;
class WorldMap;

// The network wizard's last page: the player picks a country (which moves the
// location to it) and clicks on the world map to place the location exactly.
// "Finish", enabled once the location is away from longitude 0, latitude 0,
// marks the network set-up as done; Cancel leaves that mark alone but keeps
// the location and country chosen so far.
class ContextCountryMap : public Context {
 public:
  ContextCountryMap();

  void tickContents(double time, double dt) override;

  // The configuration's location, or (0, 0, -1) (unset) when it is not a
  // finite vector of about unit length.
  static Vector3 storedLocation();
  // The location is still unset: within about 0.81 degrees of longitude 0,
  // latitude 0 (-z > 0.9999).
  static bool isUnset(const Vector3& location);

  WorldMap* worldMap = nullptr;
  Renderable* crosshair = nullptr;
  MenuCountry* countryChooser = nullptr;
  MenuButton* finishButton = nullptr;
};
