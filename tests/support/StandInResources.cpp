/*
 * Creates engine objects for names in the resource table and registers them through Loader, so
 * later lookups in the resource manager find them. Each name is first tried as a font, whose
 * source textures are loaded by row before being added to it; any other name must be a table row.
 * Glyph pages switch the file manager to the glyph set's archive, add numbered pages to each
 * family's font, and then switch back to the main archive. Every step reads and writes the running
 * `kez` and `global`, so they must exist first.
 */
#include "support/StandInResources.h"

#include <gtest/gtest.h>

#include "engine/FileManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "engine/SoundStream.h"
#include "engine/Texture.h"
#include "game/core/Global.h"
#include "game/startup/Loader.h"
#include "game/startup/ResourceTable.h"
#include "language/Language.h"

namespace {

// Each loader checks this first, so a name already registered is never created or registered
// twice.
bool registered(const std::string& name) { return kez->resourceManager->find(name, false) != nullptr; }

void loadRow(const resources::ResourceRow& row) {
  if (registered(row.name)) return;
  switch (row.kind) {
    case resources::Kind::Music:
      Loader::registerResource(row.name, new SoundStream(row.file, row.flags));
      break;
    case resources::Kind::Sample: {
      Sound* sound = new Sound(row.file, row.flags, row.maxPlaybacks);
      sound->minInterval = row.minInterval;
      Loader::registerResource(row.name, sound);
      break;
    }
    case resources::Kind::FontTexture:
      // Font textures are registered as plain resources, while sprite and startup textures below
      // go through registerTexture and get the row's frame fixes.
      Loader::registerResource(row.name, new Texture(row.file, row.flags, D3DX_SF_UNKNOWN));
      break;
    case resources::Kind::Sprite:
    case resources::Kind::StartupTexture: {
      auto* texture = new Texture(row.file, row.flags, D3DX_SF_UNKNOWN);
      Loader::registerTexture(row.name, texture);
      Loader::applyFrameFixes(texture, row.fixes);
      break;
    }
    default:
      // ADD_FAILURE marks the test failed but lets it go on, so the other names are still loaded.
      ADD_FAILURE() << row.name << " is a loader step, not a resource";
      break;
  }
}

// Returns false only when no font row has this name, so the caller falls back to the resource
// table; true both when the font is built and when it was already registered.
bool loadFont(const std::string& name) {
  for (const resources::FontRow& row : resources::fonts()) {
    if (name != row.name) continue;
    if (registered(name)) return true;
    auto* font = new FontQuad();
    font->spaceWidth = row.spaceWidth;
    font->defaultSpacing = row.letterSpacing;
    font->upperAccentBase = row.accentDropUpper;
    font->lowerAccentBase = row.accentDropLower;
    font->bUseCache = row.textCache;
    font->bClearToWhite = row.whiteCacheBackground;
    for (int i = 0; i < row.sourceCount; ++i) {
      const resources::ResourceRow* source = resources::find(row.sources[i].texture);
      // A source texture missing from the table is skipped without a failure, and the font simply
      // gets fewer source pages.
      if (!source) continue;
      loadRow(*source);
      font->addSourceTexture(static_cast<Texture*>(kez->resourceManager->find(source->name)),
                             row.sources[i].firstSymbol);
    }
    if (row.composeAccents) font->buildFont();
    // Slots count from 1, so a row with slot 1 fills fonts[0].
    global->fonts[row.slot - 1] = font;
    Loader::registerResource(name, font);
    return true;
  }
  return false;
}

}  // namespace

void loadStandInResources(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (loadFont(name)) continue;
    const resources::ResourceRow* row = resources::find(name);
    // ASSERT_NE returns from this function only, so the names after an unknown one are not loaded.
    ASSERT_NE(row, nullptr) << name << " is not in the resource table";
    loadRow(*row);
  }
}

void loadGlyphPages(const std::string& glyphSet) {
  if (glyphSet.empty()) return;
  FileManager* files = kez->fileManager;
  // For the glyph set "Japanese" this opens "<test data dir>/<wad name>.Japanese".
  files->useWad(std::string(QMX_TEST_DATA_DIR) + "/" + Global::getWadName() + "." + glyphSet);
  for (const resources::CodepageFamily& family : resources::codepageFamilies()) {
    auto* font = dynamic_cast<FontQuad*>(kez->resourceManager->find(family.font, false));
    if (!font) continue;
    // Pages are numbered from 1 and read until the first missing file, so a gap in the numbering
    // ends the set.
    for (int i = 1;; ++i) {
      const std::string file = Kez::format(family.filePattern, glyphSet.c_str(), i);
      if (!files->fileExists(file)) break;
      auto* texture = new Texture(file, TEXTURE_ALLOW_HALVING, D3DX_SF_UNKNOWN);
      global->root->append(texture);
      // Only page 1 gets a starting symbol; each later page passes 0xFFFF instead of a symbol
      // number.
      font->addSourceTexture(texture, i == 1 ? uint16_t(resources::FIRST_CODEPAGE_SYMBOL) : uint16_t(0xFFFF));
    }
  }
  // Switches back to the main archive; an empty set returned earlier and never left it.
  files->useWad(Global::getWadName());
}

void useLanguage(int language) {
  global->language->setCurrentLanguage(language);
  // The glyph set's name is itself a text of the language, and an empty one loads no pages.
  loadGlyphPages(global->language->getTextAt(Language::TEXT_GLYPH_SET, language));
}

void loadMenuResources(int language) {
  loadStandInResources(
      {"fontTiny", "fontSmall", "fontSmallOutline", "fontMedium", "fontLarge", "editbox", "button", "mouseClick", "pop"});
  // The language is set only after loading, and unlike useLanguage no glyph pages are added.
  global->language->setCurrentLanguage(language);
}
