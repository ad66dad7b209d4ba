/*
 * Builds the help page: a title, two web-link buttons (the local readme and the on-line help page
 * on the web server's host), and Back in the bottom row. Hotkeys are assigned after every button
 * is appended, so they cover all of them.
 */
#include "game/frontend/ContextHelp.h"
#include "game/frontend/FrontendCommon.h"

#include "game/core/Global.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/HTTPfile.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuButtonWebLink.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/TextLabel.h"

namespace {
constexpr int32_t HELP_TITLE_TEXT = 206;
constexpr int32_t DOCUMENTATION_TEXT = 207;
constexpr int32_t DOCUMENTATION_HELP = 208;
constexpr int32_t ONLINE_TEXT = 209;
constexpr int32_t ONLINE_HELP = 210;
}  // namespace

const char* const ContextHelp::DOCUMENTATION_PAGE = "./readme.htm";

// The URL is built from the host on each call.
std::string ContextHelp::onlineHelpPage() { return "http://" + HTTPfile::webServerHost() + "/qmx/onlinehelp.php"; }

ContextHelp::ContextHelp() {
  bDeleteWhenFinished = 1;
  background = global->menuBackground;
  append(newMenuTitle(HELP_TITLE_TEXT));
  documentation = new MenuButtonWebLink(0.0f, 50.0f, 0.0f, menuText(DOCUMENTATION_TEXT), menuText(DOCUMENTATION_HELP));
  documentation->url = DOCUMENTATION_PAGE;
  append(documentation);
  onlineHelp = new MenuButtonWebLink(0.0f, 0.0f, 0.0f, menuText(ONLINE_TEXT), menuText(ONLINE_HELP));
  onlineHelp->url = onlineHelpPage();
  append(onlineHelp);
  // Back takes the bottom row's left slot; 128 is its width value, as on the other pages.
  auto* back = new MenuButtonBack(bottomRowX(-1), bottomRowY(), 0.0f, menuText(TEXT_BACK), "");
  back->setValue(128);
  append(back);
  assignMenuHotkeys(this);
}
