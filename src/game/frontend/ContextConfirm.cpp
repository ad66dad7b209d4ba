#include "game/frontend/ContextConfirm.h"

#include "engine/FontQuad.h"
#include "game/core/Global.h"
#include "language/Language.h"

namespace {
constexpr int32_t TEXT_ARE_YOU_SURE = 3;
}

void ContextConfirm::renderContents() {
  if (FontQuad* font = global->fonts[Global::FONT_LARGE])
    font->drawTextAt(0.0f, 0.0f, 0.0f, 0xFFFFFFFF, FontQuad::CENTER_X | FontQuad::CENTER_Y,
                     global->language->getText(TEXT_ARE_YOU_SURE));
  Context::renderContents();
}
