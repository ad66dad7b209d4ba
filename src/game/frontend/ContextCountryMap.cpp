/*
 * Lets the player set the configuration's map location using a country chooser above a world map,
 * a crosshair that replaces the pointer over the map, a two-line hint, Cancel and Finish. Each
 * tick reads the location through storedLocation, which turns a non-finite or non-unit value into
 * the unset point (0, 0, -1). A click on the map writes a new unit vector into the configuration
 * and moves the pin there. Finish is enabled only while that location is not unset.
 */
#include "game/frontend/ContextCountryMap.h"

#include <cmath>
#include <numbers>

#include "engine/Skin.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuCountry.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/MessageViewer.h"
#include "game/frontend/WizardPages.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/WorldMap.h"

namespace {
constexpr int32_t TEXT_HINT = 146;     // and 147
// How far from unit length a stored location may be and still count.
constexpr float UNIT_TOLERANCE = 0.01f;
}  // namespace

ContextCountryMap::ContextCountryMap() {
  setUpWizardPage(this);
  Configuration& c = global->configuration;
  const float h2 = float(viewHeight() / 2);
  countryChooser =
      new MenuCountry(0.0f, h2 - 80.0f, 0.0f, menuText(TEXT_COUNTRY), menuText(TEXT_COUNTRY + 1), &c.countryIndex);
  append(countryChooser);
  worldMap = new WorldMap(0.0f, 0.0f, 0.0f, 1.0f, 0);
  worldMap->placePin(storedLocation());
  append(worldMap);
  crosshair = new Renderable();
  crosshair->setImage(menuSprite("crosshair:0"));
  crosshair->bHidden = 1;
  append(crosshair);
  auto* hint = new MessageViewer();
  hint->setFont(menuFont("fontSmall"));
  hint->position = Vector3(0.0f, 150.0f - h2, 0.0f);
  append(hint);
  addCancelButton(this);
  finishButton = addNextButton(this, TEXT_FINISH);
  assignMenuHotkeys(this);
  hint->addMessage(menuText(TEXT_HINT));
  hint->addMessage(menuText(TEXT_HINT + 1));
}

Vector3 ContextCountryMap::storedLocation() {
  const Vector3 v = global->configuration.mapPosition;
  // Finiteness is checked before the length so NaN or infinity cannot pass. The fallback (0, 0,
  // -1) is exactly the point isUnset reports as unset.
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return Vector3(0.0f, 0.0f, -1.0f);
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Writing the test as !(<=) makes a NaN length fall back too. For example, a length of 1.005 is
  // kept and 1.02 is not.
  if (!(std::fabs(length - 1.0f) <= UNIT_TOLERANCE)) return Vector3(0.0f, 0.0f, -1.0f);
  return v;
}

bool ContextCountryMap::isUnset(const Vector3& location) { return -location.z > 0.9999f; }

void ContextCountryMap::tickContents(double time, double dt) {
  // The button state is recomputed every frame from the stored value, so any change to the
  // location enables or disables Finish on the next tick.
  finishButton->disabled = isUnset(storedLocation()) ? 1 : 0;
  Context::tickContents(time, dt);

  const Vector3 mouse = menuMouse();
  const bool inside = worldMap->containsPoint(mouse);
  bShowMousePointer = inside ? 0 : 1;
  crosshair->setPosition(mouse.x, mouse.y, mouse.z);
  crosshair->bHidden = inside ? 0 : 1;

  if (inside && menuMousePressed()) {
    const Vector3 local = worldMap->world2local(mouse);
    const Skin* map = worldMap->getImage();
    // Local coordinates span minus to plus half the image size, mapped to ±π longitude and ±π/2
    // latitude. For example, on a 512×256 map, local (128, 64) gives longitude π/2 and latitude
    // π/4.
    const float longitude = local.x / (map->width * 0.5f) * PI;
    const float latitude = local.y / (map->height * 0.5f) * (PI / 2.0f);
    global->configuration.mapPosition = WorldMap::angleToPoint(longitude, latitude);
    worldMap->placePin(global->configuration.mapPosition);
  }
  // After a country is picked, the pin is placed again from the stored location.
  if (countryChooser->wasClicked()) worldMap->placePin(storedLocation());
  if (finishButton->wasClicked()) {
    bFinished = 1;
    // Only Finish sets networkConfigured; Cancel leaves it as it was.
    global->configuration.networkConfigured = 1;
  }
}
