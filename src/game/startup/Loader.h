#pragma once
#include <cstdint>
#include <string>

#include "engine/Context.h"
#include "game/startup/ResourceTable.h"

class KezBase;
class ProgressBar;
class Texture;

// The loading screen, the first screen of a run: it performs one step of the
// resource manifest (ResourceTable.cpp) per frame and shows the fraction of
// steps done on its progress bar, so the screen is redrawn after every file.
// The second step starts the menu music; the last steps seed the random
// generator, apply the configuration, ask for the language when none is chosen,
// set it and run the second start-up phase, which pushes the start-up screens
// above this one. Escape does nothing here. Not a registered class.
class Loader : public Context {
 public:
  // Logs "Loading resources...", builds the bar on the texture "progressBar"
  // (frames 0 and 1) at the centre of the view and counts the steps that apply
  // in this run.
  Loader();
  ~Loader() override;

  // The children, then one manifest step and the bar's new value (steps done
  // / totalSteps).
  void tickContents(double time, double dt) override;

  // Counting mode: the number of steps that apply in this run, nothing
  // performed. Otherwise performs the first applicable step after `lastStep`
  // and returns its position among the applicable steps (1 for the first);
  // with no step left, performs nothing and returns the number of steps.
  int32_t loadResources(bool counting);

  // Appends a resource to the object tree's root (which owns it) and makes it
  // known to the resource manager under `name`.
  static void registerResource(const std::string& name, KezBase* resource);
  // registerResource, then every frame i of the texture under "name:i".
  static void registerTexture(const std::string& name, Texture* texture);
  // A sheet's frame fixes of the resource table: "k:a" anchors frame k with
  // code a, "*:a" every frame, "k:r" resets the origin of frame k to (0, 0, 0).
  static void applyFrameFixes(Texture* texture, const char* fixes);
  // Loads and registers the file of one resource row (a music stream, a
  // sample, a sprite sheet with its frame fixes, a glyph texture); other rows
  // load nothing. Runners without the loading screen load what they need so.
  static void loadFile(const resources::ResourceRow& row);
  // loadFile, and also builds and registers the fonts of the font steps, for
  // runners without the loading screen whose screens write text.
  static void loadWithoutScreen(const resources::ResourceRow& row);

  ProgressBar* progressBar = nullptr;
  int32_t totalSteps = 0;
  // The key (manifest position, from 1) of the last step performed.
  static int32_t lastStep;

  // The conditions of this run, fixed when the screen is built.
  resources::Edition edition;
  // The single language's folder of extra glyphs ("" when none).
  std::string codepageFolder;

 private:
  void perform(const resources::ResourceRow& row);
  void loadCodepageTextures(const resources::CodepageFamily& family);
  void addCodepageGlyphs(const resources::CodepageFamily& family);
  static void buildFont(const resources::ResourceRow& row);
};
