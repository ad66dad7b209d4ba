/*
 * Sets up a black, pointerless, skippable screen that ends after DURATION, with one fading logo
 * whose 2.5 s life fits inside it.
 */
#include "game/frontend/ContextIntro.h"

#include "game/widgets/FadingSprite.h"
#include "game/widgets/FrontendServices.h"

ContextIntro::ContextIntro() {
  bDeleteWhenFinished = 1;
  bSkippable = 1;
  bShowMousePointer = 0;
  duration = DURATION;
  clearColour = 0xFF000000;
  logo = new FadingSprite();
  logo->setImage(menuSprite("quarnelco:0"));
  logo->duration = 2.5;
  logo->fadeIn = 0.25;
  logo->fadeOut = 0.5;
  append(logo);
}
