#include "game/startup/OptionPages.h"

#include <cstdint>

#include "engine/Context.h"
#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuButtonChangeContext.h"
#include "game/frontend/MenuButtonLanguage.h"
#include "game/frontend/MenuButtonOpenHelp.h"
#include "game/frontend/MenuButtonOpenNetWizard.h"
#include "game/widgets/MenuCheckbox.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/MenuItem.h"
#include "game/widgets/MenuKeyBinding.h"
#include "game/widgets/MenuNumber.h"
#include "game/widgets/MenuSlider.h"
#include "game/widgets/MenuToggle.h"
#include "game/widgets/MenuValue.h"
#include "game/widgets/TextLabel.h"

namespace {

// Text ids of the pages.
enum Text : int32_t {
  T_LOW_HIGH = 28,
  T_RESOLUTIONS = 30,
  T_AUDIO_QUALITIES = 34,
  T_BACK = 11,
  T_HELP = 15,
  T_ADVANCED = 50,
  T_VIDEO_MODE = 51,
  T_RESOLUTION = 52,
  T_FULL_SCREEN = 53,
  T_FULL_SCREEN_HELP = 54,
  T_VSYNC = 55,
  T_VSYNC_HELP = 56,
  T_MAX_FPS = 57,
  T_MAX_FPS_HELP = 58,
  T_BILINEAR = 59,
  T_BILINEAR_HELP = 60,
  T_SHOW_FPS = 61,
  T_SHOW_FPS_HELP = 62,
  T_LANGUAGE = 63,
  T_GAMEPLAY = 65,
  T_GRAPHICS = 66,
  T_SOUND = 67,
  T_DETAIL = 68,
  T_DETAIL_HELP = 69,
  T_AUDIO_QUALITY = 70,
  T_AUDIO_QUALITY_HELP = 71,
  T_SOUND_VOLUME = 72,
  T_MUSIC_VOLUME = 73,
  T_INGAME_MUSIC = 74,
  T_INGAME_MUSIC_HELP = 75,
  T_CONTROLS = 76,
  T_KEY_HELP = 77,
  T_MOVE_UP = 78,
  T_CHAT = 84,
  T_INGAME_MENU = 85,
  T_INGAME_MENU_HELP = 86,
  T_SWAP_BUTTONS = 87,
  T_SWAP_BUTTONS_HELP = 88,
  T_PLAYER2_CONTROLS = 89,
  T_PLAYER2_BUTTON = 90,
  T_EMERGENCY_STOP = 91,
  T_EMERGENCY_STOP_HELP = 92,
  T_CTRL_ALT_X = 93,
  T_SENSITIVITY = 94,
  T_SENSITIVITY_HELP = 95,
  T_SENSITIVITIES = 96,
  T_OPTIONS = 104,
  T_CHEATS = 119,
  T_CHEATS_HELP = 120,
  T_INGAME_HELP = 121,
  T_INGAME_HELP_HELP = 122,
  T_NETWORK_WIZARD = 136,
};

// Colour and text flags of the fixed key names.
constexpr uint32_t FIXED_KEY_COLOUR = 0xFF80C0FF;
constexpr int32_t FIXED_KEY_FLAGS = 5;

// The view's size in units, halved and quartered as whole numbers.
struct View {
  float W2, H2, W4;
};
View view() {
  const int32_t w = viewWidth(), h = viewHeight();
  return View{float(w / 2), float(h / 2), float(w / 4)};
}

Configuration& record() { return global->configuration; }

template <class T>
T* add(Context* page, T* widget) {
  page->append(widget);
  return widget;
}

template <class T>
T* widthOf(T* widget, int32_t width) {
  widget->setValue(width);
  return widget;
}

// An option page writes the record as soon as an option changes, so that a
// change outlives a program killed while the page is open. The record is
// compared with the one last written each frame (a thousand bytes); the file
// is written only when they differ: once per click or key, never per frame.
class OptionPage : public Context {
 public:
  void tickContents(double time, double dt) override {
    Context::tickContents(time, dt);
    if (global) global->configuration.saveIfChanged();
  }
  void onExit(bool popped) override {
    Context::onExit(popped);
    if (popped && global) global->configuration.saveIfChanged();
  }
};

// A page over the menu backdrop with its title.
Context* newPage(int32_t title, Context* page = nullptr) {
  if (!page) page = new OptionPage();
  page->background = global->menuBackground;
  add(page, newMenuTitle(title));
  return page;
}

// The Back button at the bottom left that closes the page.
MenuButtonBack* addBack(Context* page) {
  return add(page, widthOf(new MenuButtonBack(bottomRowX(-1), bottomRowY(), 0.0f, menuText(T_BACK), ""), 128));
}

// The six key rows of a player (0 or 1) at x, captioned on `captionSide`.
void addKeyRows(Context* page, float x, int32_t player, int32_t captionSide) {
  static constexpr Configuration::Control CONTROLS[6] = {Configuration::KEY_UP,   Configuration::KEY_DOWN,
                                                         Configuration::KEY_LEFT, Configuration::KEY_RIGHT,
                                                         Configuration::KEY_FIRE, Configuration::KEY_MISSILE};
  for (int32_t i = 0; i < 6; ++i)
    add(page, widthOf(new MenuKeyBinding(x, 150.0f - 50.0f * float(i), 0.0f, menuText(T_MOVE_UP + i),
                                         menuText(T_KEY_HELP), &record().keys[CONTROLS[i] + player]),
                      192))
        ->captionLocation = captionSide;
}

// A row that shows a key no option changes: a disabled item with the key's
// name on it.
void addFixedKey(Context* page, float x, float y, int32_t caption, int32_t help, const char* keyName) {
  MenuItem* item = add(page, widthOf(new MenuItem(x, y, 0.0f, menuText(caption), menuText(help)), 192));
  item->disabled = 1;
  TextLabel* label =
      add(page, new TextLabel(x, y, 0.0f, keyName, global->fonts[Global::FONT_MEDIUM], FIXED_KEY_COLOUR));
  label->textFlags = FIXED_KEY_FLAGS;
}

Context* buildGameplay() {
  const View v = view();
  Context* page = newPage(T_GAMEPLAY);
  add(page, new MenuCheckbox(0.0f, -v.H2 + 300.0f, 0.0f, menuText(T_INGAME_HELP), menuText(T_INGAME_HELP_HELP),
                             &record().inGameHelp));
  add(page, new MenuCheckbox(0.0f, -v.H2 + 250.0f, 0.0f, menuText(T_CHEATS), menuText(T_CHEATS_HELP),
                             &record().allowCheats));
  addBack(page);
  return page;
}

Context* buildGraphics() {
  const View v = view();
  Configuration& c = record();
  Context* page = newPage(T_GRAPHICS);
  // Full screen and the screen mode take effect when the page is left.
  page->bEscapable = 0;
  MenuValue* detail = add(page, new MenuValue(-v.W4, 0.0f, 0.0f, menuText(T_DETAIL), menuText(T_DETAIL_HELP),
                                              &c.detail, 0, 1, T_LOW_HIGH));
  detail->captionLocation = MenuItem::CAPTION_ABOVE;
  add(page, new MenuToggle(v.W4, 0.0f, 0.0f, menuText(T_ADVANCED), 384.0f, 384.0f, false));
  // 320 x 240 is never offered.
  add(page, widthOf(new MenuValue(v.W4 + 80.0f, -v.H2 + 410.0f, 0.0f, menuText(T_RESOLUTION),
                                  menuText(T_VIDEO_MODE), &c.screenResolution, 1, 3, T_RESOLUTIONS),
                    160));
  add(page, widthOf(new MenuNumber(v.W4 + 80.0f, -v.H2 + 360.0f, 0.0f, menuText(T_MAX_FPS), menuText(T_MAX_FPS_HELP),
                                   &c.maxFps, 25, 400, 5),
                    160));
  add(page, new MenuCheckbox(v.W4 + 25.0f, -v.H2 + 310.0f, 0.0f, menuText(T_FULL_SCREEN),
                             menuText(T_FULL_SCREEN_HELP), &c.fullScreen));
  add(page, new MenuCheckbox(v.W4 + 25.0f, -v.H2 + 260.0f, 0.0f, menuText(T_VSYNC), menuText(T_VSYNC_HELP),
                             &c.vSync));
  add(page, new MenuCheckbox(v.W4 + 25.0f, -v.H2 + 210.0f, 0.0f, menuText(T_BILINEAR), menuText(T_BILINEAR_HELP),
                             &c.bilinearFilter));
  add(page, new MenuCheckbox(v.W4 + 25.0f, -v.H2 + 160.0f, 0.0f, menuText(T_SHOW_FPS), menuText(T_SHOW_FPS_HELP),
                             &c.showFps));
  addBack(page)->applyConfigOnClick = 1;
  return page;
}

Context* buildControls2() {
  Context* page = newPage(T_PLAYER2_CONTROLS);
  addKeyRows(page, 32.0f, 1, MenuItem::CAPTION_LEFT);
  addBack(page);
  return page;
}

Context* buildControls() {
  const View v = view();
  Configuration& c = record();
  Context* page = newPage(T_CONTROLS);
  // The left column's rows end 50 units from the left edge of the view, too
  // close for their captions: those go right of the rows, towards the middle.
  addKeyRows(page, 146.0f - v.W2, 0, MenuItem::CAPTION_RIGHT);
  const float x = v.W2 - 146.0f;
  add(page, widthOf(new MenuKeyBinding(x, 150.0f, 0.0f, menuText(T_CHAT), menuText(T_KEY_HELP),
                                       &c.keys[Configuration::KEY_CHAT]),
                    192));
  addFixedKey(page, x, 100.0f, T_INGAME_MENU, T_INGAME_MENU_HELP, "Esc");
  addFixedKey(page, x, 50.0f, T_EMERGENCY_STOP, T_EMERGENCY_STOP_HELP, menuText(T_CTRL_ALT_X));
  add(page, widthOf(new MenuValue(x, -50.0f, 0.0f, menuText(T_SENSITIVITY), menuText(T_SENSITIVITY_HELP),
                                  &c.sensitivity, 0, 4, T_SENSITIVITIES),
                    192))
      ->applyConfigOnClick = 1;
  add(page, new MenuCheckbox(v.W2 - 217.0f, -100.0f, 0.0f, menuText(T_SWAP_BUTTONS), menuText(T_SWAP_BUTTONS_HELP),
                             &c.swapMouseButtons));
  add(page, new MenuButtonChangeContext(v.W2 - 178.0f, -v.H2 + 50.0f, 0.0f, menuText(T_PLAYER2_BUTTON), ""))
      ->newContext = global->pageControls2;
  addBack(page);
  return page;
}

// The Sound page. Its audio quality is heard from the next start on, so the
// configuration (which stores the output rate in the settings file) is applied
// whenever the page is left, by Back or Escape; otherwise the choice would wait
// for some other page to apply it and take two restarts to be heard.
class SoundPage : public OptionPage {
 public:
  void onExit(bool popped) override {
    if (popped && global) global->applyConfiguration();
    OptionPage::onExit(popped);
  }
};

Context* buildSound() {
  Configuration& c = record();
  Context* page = newPage(T_SOUND, new SoundPage());
  add(page, new MenuValue(64.0f, 100.0f, 0.0f, menuText(T_AUDIO_QUALITY), menuText(T_AUDIO_QUALITY_HELP),
                          &c.audioQuality, 0, 2, T_AUDIO_QUALITIES));
  add(page, new MenuSlider(64.0f, 50.0f, 0.0f, menuText(T_SOUND_VOLUME), "", &c.soundVolume, 0, 24))
      ->applyConfigOnClick = 1;
  add(page, new MenuSlider(64.0f, 0.0f, 0.0f, menuText(T_MUSIC_VOLUME), "", &c.musicVolume, 0, 24))
      ->applyConfigOnClick = 1;
  add(page, new MenuCheckbox(-39.0f, -50.0f, 0.0f, menuText(T_INGAME_MUSIC), menuText(T_INGAME_MUSIC_HELP),
                             &c.inGameMusic))
      ->applyConfigOnClick = 1;
  addBack(page);
  return page;
}

Context* buildOptions() {
  Context* page = newPage(T_OPTIONS);
  const struct {
    int32_t caption;
    float y;
    Context* target;
  } opens[] = {{T_GAMEPLAY, 100.0f, global->pageGameplay},
               {T_CONTROLS, 50.0f, global->pageControls},
               {T_GRAPHICS, 0.0f, global->pageGraphics},
               {T_SOUND, -50.0f, global->pageSound}};
  for (const auto& o : opens)
    add(page, new MenuButtonChangeContext(0.0f, o.y, 0.0f, menuText(o.caption), ""))->newContext = o.target;
  add(page, new MenuButtonOpenNetWizard(0.0f, -100.0f, 0.0f, menuText(T_NETWORK_WIZARD), ""));
  // Only an edition with several languages can change it.
  if (kez->multilanguage) add(page, new MenuButtonLanguage(0.0f, -150.0f, 0.0f, menuText(T_LANGUAGE), ""));
  add(page, widthOf(new MenuButtonOpenHelp(bottomRowX(0), bottomRowY(), 0.0f, menuText(T_HELP), ""), 128));
  addBack(page);
  return page;
}

}  // namespace

void buildOptionPages() {
  global->pageGameplay = buildGameplay();
  global->pageGraphics = buildGraphics();
  global->pageControls2 = buildControls2();
  global->pageControls = buildControls();
  global->pageSound = buildSound();
  global->pageOptions = buildOptions();
  for (Context* page : {global->pageGameplay, global->pageGraphics, global->pageControls2, global->pageControls,
                        global->pageSound, global->pageOptions})
    assignMenuHotkeys(page);
}
