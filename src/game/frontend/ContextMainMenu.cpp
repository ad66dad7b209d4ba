#include "game/frontend/ContextMainMenu.h"

#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/ResourceManager.h"
#include "engine/Skin.h"
#include "game/core/Global.h"
#include "game/frontend/ContextMenuBackground.h"
#include "game/frontend/FrontendServices.h"
#include "game/frontend/MenuButtonChangeContext.h"
#include "game/frontend/MenuHotkeys.h"

namespace {
constexpr int32_t TEXT_OPTIONS_BUTTON = 103;
}

ContextMainMenu::ContextMainMenu() {
  background = global->menuBackground;
  foreground = global->menuForeground;
  options = new MenuButtonChangeContext(0.0f, 0.0f, 0.0f, menuText(TEXT_OPTIONS_BUTTON), "");
  options->newContext = global->pageOptions;
  append(options);
  assignMenuHotkeys(this);
}

void ContextMainMenu::renderContents() {
  const float h = float(kez->pKezGraphics->fovHeight);
  static_cast<Skin*>(kez->resourceManager->find("logo:0", true))->drawAt(0.0f, h / 2.0f - 120.0f, 0.0f, 0xFFFFFFFF);
  if (FontQuad* font = global->fonts[Global::FONT_MEDIUM])
    font->drawTextAt(0.0f, -h / 4.0f, 0.0f, 0xFFFFFFFF, FontQuad::CENTER_X | FontQuad::CENTER_Y,
                     "Escape ends the program.");
  Context::renderContents();
}
