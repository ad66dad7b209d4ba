/*
 * Runs the loading screen. The constructor builds the progress bar, works out the edition and
 * counts the applicable manifest steps, then each tick performs the next step through perform and
 * moves the bar. The static lastStep keeps the key of the last performed step, so manifest order
 * is load order. The static helpers loadFile, loadWithoutScreen, registerResource and
 * registerTexture also serve runners without the loading screen; font and code-page steps look up
 * their table rows by name.
 */
#include "game/startup/Loader.h"

#include <sstream>

#include "engine/ContextManager.h"
#include "engine/FileManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezRand.h"
#include "engine/ResourceManager.h"
#include "engine/Skin.h"
#include "engine/Sound.h"
#include "engine/SoundStream.h"
#include "engine/Texture.h"
#include "game/core/Global.h"
#include "game/core/ProgressBar.h"
#include "game/frontend/ContextLanguage.h"
#include "game/startup/Startup.h"
#include "language/Language.h"
#include "platform/SystemNames.h"

using resources::Kind;
using resources::ResourceRow;

int32_t Loader::lastStep = 0;

namespace {

KezBase* findResource(const std::string& name, bool required) {
  return kez->resourceManager->find(name, required);
}

}  // namespace

void Loader::applyFrameFixes(Texture* texture, const char* fixes) {
  if (!fixes) return;
  std::istringstream words(fixes);
  // Each whitespace-separated word is "frame:what": "3:r" resets frame 3's origin, "*:5" anchors
  // every frame with code 5, and anything but "r" after the colon goes through stoi as an anchor
  // code.
  for (std::string w; words >> w;) {
    size_t colon = w.find(':');
    KEZ_ASSERT(colon != std::string::npos && colon + 1 < w.size());
    std::string frame = w.substr(0, colon), what = w.substr(colon + 1);
    int32_t first = 0, last = int32_t(texture->skins.size()) - 1;
    // A '*' keeps the whole range 0..skins.size()-1; a number narrows it to one frame, which the
    // next assertion bounds.
    if (frame != "*") first = last = std::stoi(frame);
    KEZ_ASSERT(first >= 0 && last < int32_t(texture->skins.size()));
    for (int32_t i = first; i <= last; ++i) {
      Skin* skin = texture->skins[size_t(i)];
      if (what == "r") skin->origin = Vector3(0.0f, 0.0f, 0.0f);
      else skin->setAnchor(std::stoi(what));
    }
  }
}

namespace {

// The font table's and the code-page table's rows that a step names.
const resources::FontRow& fontOf(const char* name) {
  const resources::FontRow* row = resources::findFont(name);
  KEZ_ASSERT(row);
  return *row;
}
const resources::CodepageFamily& familyOf(const ResourceRow& step) {
  const resources::CodepageFamily* family = resources::findCodepageFamily(step.name);
  KEZ_ASSERT(family);
  return *family;
}

std::string formatPattern(const char* pattern, const std::string& folder, int32_t i) {
  char text[256];
  // snprintf cuts output past 255 characters; the folder comes before the index, matching the
  // pattern's order of conversions.
  std::snprintf(text, sizeof text, pattern, folder.c_str(), int(i));
  return text;
}

std::string formatPattern(const char* pattern, int32_t i) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, int(i));
  return text;
}

}  // namespace

Loader::Loader() {
  clearColour = 0xFF000000;
  bDeleteWhenFinished = 1;
  bEscapable = 0;
  // The pointer shows over the loading screen only in debug mode.
  bShowMousePointer = kez->debugOff ? 0 : 1;
  bHideFps = 1;
  KEZ_LOG("Loading resources...");

  // The bar's texture must already be loaded before this screen is built; a missing or non-texture
  // resource fails the assertion.
  Texture* bar = dynamic_cast<Texture*>(findResource("progressBar", true));
  KEZ_ASSERT(bar);
  progressBar = new ProgressBar(bar, 0, 1);
  progressBar->setPosition(0.0f, 0.0f, 0.0f);
  append(progressBar);

  edition.multilanguage = kez->multilanguage != 0;
  // Only a single-language edition looks up a glyph folder, for kez->singleLanguage; an empty
  // result marks the edition as having no code-page folder.
  if (!edition.multilanguage && global && global->language)
    codepageFolder = global->language->getTextAt(Language::TEXT_GLYPH_SET, kez->singleLanguage);
  edition.codepageFolder = !codepageFolder.empty();
  // One loading screen per run: a second start-up in the same process (tests)
  // begins at the first step again.
  lastStep = 0;
  // Counting performs nothing, so the bar's denominator is known before the first tick.
  totalSteps = loadResources(true);
}

Loader::~Loader() = default;

void Loader::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  int32_t done = loadResources(false);
  // With 40 applicable steps, the bar stands at 0.25 after the tenth.
  progressBar->setValue(float(double(done) / double(totalSteps)));
}

int32_t Loader::loadResources(bool counting) {
  int32_t position = 0;
  int32_t key = 0;
  for (const ResourceRow& row : resources::manifest()) {
    ++key;
    if (!resources::stepApplies(row.kind, edition)) continue;
    ++position;
    // key counts every manifest row, position only the applicable ones. Example: with rows 1..5,
    // row 2 not applying and lastStep 3, rows 1 and 3 are skipped as positions 1 and 2, and row 4
    // is performed and returns 3.
    if (counting || key <= lastStep) continue;
    lastStep = key;
    perform(row);
    return position;
  }
  return position;
}

void Loader::registerResource(const std::string& name, KezBase* resource) {
  // Both are needed: the root owns the resource, and the manager maps the name to it for
  // findResource.
  global->root->append(resource);
  kez->resourceManager->addResource(name, resource);
}

void Loader::registerTexture(const std::string& name, Texture* texture) {
  registerResource(name, texture);
  // Frame i is also known as "name:i", e.g. "ship:0", "ship:1".
  for (size_t i = 0; i < texture->skins.size(); ++i)
    kez->resourceManager->addResource(Kez::format("%s:%d", name.c_str(), int(i)), texture->skins[i]);
}

void Loader::loadFile(const ResourceRow& row) {
  switch (row.kind) {
    case Kind::Music:
      registerResource(row.name, new SoundStream(row.file, row.flags));
      break;
    case Kind::Sample: {
      Sound* sound = new Sound(row.file, row.flags, row.maxPlaybacks);
      sound->minInterval = row.minInterval;
      registerResource(row.name, sound);
      break;
    }
    case Kind::StartupTexture:
    case Kind::Sprite: {
      // StartupTexture rows load here only when loadFile is called directly; perform does nothing
      // for them.
      Texture* texture = new Texture(row.file, row.flags, D3DX_SF_UNKNOWN);
      registerTexture(row.name, texture);
      applyFrameFixes(texture, row.fixes);
      break;
    }
    case Kind::FontTexture:
      registerResource(row.name, new Texture(row.file, TEXTURE_ALLOW_HALVING, D3DX_SF_UNKNOWN));
      break;
    default:
      break;
  }
}

void Loader::loadWithoutScreen(const ResourceRow& row) {
  switch (row.kind) {
    case Kind::Font:
      buildFont(row);
      break;
    case Kind::FontRegistration: {
      const resources::FontRow& font = fontOf(row.name);
      // Font table slots count from 1 and global->fonts from 0; an earlier Font step must have
      // built the font.
      registerResource(font.name, global->fonts[font.slot - 1]);
      break;
    }
    default:
      loadFile(row);
      break;
  }
}

void Loader::perform(const ResourceRow& row) {
  switch (row.kind) {
    case Kind::Music:
    case Kind::Sample:
    case Kind::Sprite:
    case Kind::FontTexture:
      loadFile(row);
      break;
    case Kind::PlayMusic: {
      // The menu music plays while everything else loads.
      kez->audio->setStreamVolume(float(global->configuration.musicVolume) / 24.0f);
      auto* stream = dynamic_cast<SoundStream*>(findResource(row.name, true));
      KEZ_ASSERT(stream);
      kez->audio->setMusic(stream);
      break;
    }
    case Kind::CodepageTextures:
      loadCodepageTextures(familyOf(row));
      break;
    case Kind::Font:
    case Kind::FontRegistration:
      loadWithoutScreen(row);
      break;
    case Kind::CodepageGlyphs:
      addCodepageGlyphs(familyOf(row));
      break;
    case Kind::SeedAndConfigure:
      kezSrand(SystemNames::getTickCount());
      global->applyConfiguration();
      break;
    case Kind::LanguageQuestion:
      // The loading screen is not ticked again until the choice is made.
      if (edition.multilanguage && kez->defaultLanguage < 0) global->contextManager->push(new ContextLanguage());
      break;
    case Kind::Finish:
      // This sets the chosen language, runs the second start-up phase and marks the screen
      // finished.
      global->language->setCurrentLanguage(kez->defaultLanguage);
      Startup::initPostLoader();
      bFinished = 1;
      break;
    case Kind::StartupTexture:
      break;
  }
}

void Loader::loadCodepageTextures(const resources::CodepageFamily& family) {
  FileManager* files = kez->fileManager;
  auto families = resources::codepageFamilies();
  // Code-page textures are read from the language's archive: the first family switches to it and
  // the last switches back to the main archive.
  if (&family == &families.front()) {
    // The language cannot be shown without its glyphs: a missing archive is
    // the file manager's fatal error.
    files->useWad(Global::getWadName() + "." + codepageFolder);
  }
  // Numbered files load from 1 until the first missing one, so a gap ends the family.
  for (int32_t i = 1;; ++i) {
    std::string file = formatPattern(family.filePattern, codepageFolder, i);
    if (!files->fileExists(file)) break;
    registerResource(formatPattern(family.namePattern, i), new Texture(file, TEXTURE_ALLOW_HALVING, D3DX_SF_UNKNOWN));
  }
  if (&family == &families.back()) files->useWad(Global::getWadName());
}

void Loader::addCodepageGlyphs(const resources::CodepageFamily& family) {
  const resources::FontRow& row = fontOf(family.font);
  FontQuad* font = global->fonts[row.slot - 1];
  KEZ_ASSERT(font);
  for (int32_t i = 1;; ++i) {
    std::string name = formatPattern(family.namePattern, i);
    // The lookup is not required, so the first name loadCodepageTextures did not register ends the
    // loop.
    auto* texture = dynamic_cast<Texture*>(findResource(name, false));
    if (!texture) break;
    // More glyphs than the font's symbols hold are the font's fatal assertion.
    font->addSourceTexture(texture, i == 1 ? uint16_t(resources::FIRST_CODEPAGE_SYMBOL) : uint16_t(0xFFFF));
  }
}

void Loader::buildFont(const ResourceRow& step) {
  const resources::FontRow* row = &fontOf(step.name);
  FontQuad* font = new FontQuad();
  // The font takes its slot before its sources are added, so a FontRegistration step can find it
  // there later.
  global->fonts[row->slot - 1] = font;
  font->spaceWidth = row->spaceWidth;
  font->defaultSpacing = row->letterSpacing;
  font->upperAccentBase = row->accentDropUpper;
  font->lowerAccentBase = row->accentDropLower;
  font->bUseCache = row->textCache ? 1 : 0;
  font->bClearToWhite = row->whiteCacheBackground ? 1 : 0;
  for (int32_t i = 0; i < row->sourceCount; ++i) {
    auto* source = dynamic_cast<Texture*>(findResource(row->sources[i].texture, true));
    KEZ_ASSERT(source);
    font->addSourceTexture(source, row->sources[i].firstSymbol);
  }
  // Accents are composed only for rows that ask for it, after every source has been added.
  if (row->composeAccents) font->buildFont();
  // With FONT_REGISTERED_LATER, a later FontRegistration step registers the name instead.
  if (!(step.flags & resources::FONT_REGISTERED_LATER)) registerResource(row->name, font);
}
