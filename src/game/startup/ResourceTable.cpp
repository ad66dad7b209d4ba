/*
 * Holds the start-up loader's whole plan as constant data: one ordered table of rows for textures,
 * sprite sheets, music, samples and loader steps, plus a font table and a table of code-page
 * texture families. Small constexpr helpers fill in each row's many ResourceRow fields, so a
 * sheet's pixel size is worked out from its cells or rectangles rather than written by hand. The
 * accessors below expose the full ordered table, a cached subset holding only resource rows, and
 * linear lookups by name. stepApplies filters steps by edition, frameRect turns a row and an index
 * into a source rectangle, and splitFrameName splits a "name:frame" reference for those lookups.
 */
#include "game/startup/ResourceTable.h"

#include <charconv>

namespace resources {
namespace {

// Builds a streamed, looping music row that the loader lists in its steps; it has no frames, size
// or rectangles, so frameRect always returns an empty rectangle for it.
constexpr ResourceRow music(const char* name, const char* file) {
  return ResourceRow{Kind::Music, name, file, STREAM_LOOP, 0, 0.0f, SoundKind::Music, 0, 0, 0, 0, 0, nullptr, nullptr, true};
}
// Same as music() except that listed is false, which marks it as one of the rows the loader brings
// in after the last font step rather than in table order.
constexpr ResourceRow extraMusic(const char* name, const char* file) {
  ResourceRow r = music(name, file);
  r.listed = false;
  return r;
}
// Builds a sound sample row. maxPlaybacks and minInterval are passed through unchanged, and the
// frame and size fields stay zero. Every sample in the table uses this helper, including the two
// jingles that are kept in the music folder.
constexpr ResourceRow sample(const char* name, const char* file, uint32_t flags, int32_t maxPlaybacks,
                             float minInterval, SoundKind kind) {
  return ResourceRow{Kind::Sample, name, file, flags, maxPlaybacks, minInterval, kind, 0, 0, 0, 0, 0, nullptr, nullptr, true};
}
// A sheet of `frames` equal cells, `columns` to a row, filled row by row.
constexpr ResourceRow sheet(const char* name, const char* file, int32_t frames, int32_t cellWidth,
                            int32_t cellHeight, int32_t columns, uint32_t flags, const char* fixes, bool listed) {
  // Rounds up so that a partly filled last row still counts. For example, asteroid has 41 frames
  // in 8 columns, giving (41 + 7) / 8 = 6 rows, so the sheet is 8 * 56 = 448 wide and 6 * 56 = 336
  // high. Coin has 12 frames in 10 columns, giving 2 rows of 24 pixels, 240 x 48.
  int32_t rows = (frames + columns - 1) / columns;
  // Width and height describe the whole grid, not the image file. frameRect later recovers the
  // column count as width / cellWidth, so these two must stay consistent with cellWidth.
  return ResourceRow{Kind::Sprite, name, file, flags, 0, 0.0f, SoundKind::None, frames, columns * cellWidth,
                     rows * cellHeight, cellWidth, cellHeight, nullptr, fixes, listed};
}
// Used for sheets whose frames are not equal grid cells. The frame count is taken from the length
// of the rectangle array, and cellWidth and cellHeight are left at zero, so frameRect must use the
// stored rectangles.
template <size_t N>
constexpr ResourceRow rectSheet(const char* name, const char* file, uint32_t flags, const char* fixes,
                                const FrameRect (&rects)[N], bool listed = true) {
  // The sheet size is the furthest right and bottom edge reached by any rectangle. Origin values
  // do not change it. For RECTS_hud the widest right edge is 256 and the lowest bottom is 100 + 24
  // = 124, giving 256 x 124.
  int32_t w = 0, h = 0;
  for (const FrameRect& r : rects) {
    if (r.left + r.width > w) w = r.left + r.width;
    if (r.top + r.height > h) h = r.top + r.height;
  }
  // The row keeps a pointer to the constexpr rectangle array, which has static storage, so rows
  // and frameRect results can point into it for the whole run.
  return ResourceRow{Kind::Sprite, name, file, flags, 0, 0.0f, SoundKind::None, int32_t(N), w, h, 0, 0, rects, fixes, listed};
}
// A loader step that reads no file of its own.
constexpr ResourceRow step(Kind kind, const char* name, uint32_t flags = 0) {
  // The file is null and all size fields are zero. The name may repeat a resource's name, as with
  // PlayMusic "musicMenu" and the font and code-page steps, so lookups that want the resource must
  // skip steps.
  return ResourceRow{kind, name, nullptr, flags, 0, 0.0f, SoundKind::None, 0, 0, 0, 0, 0, nullptr, nullptr, true};
}
// A font texture is a fixed 256 x 256 texture that may be halved. Its frame count is the number of
// glyphs it holds, but it has no cell size or rectangles, so frameRect returns empty rectangles
// for it.
constexpr ResourceRow fontTexture(const char* name, const char* file, int32_t glyphs) {
  return ResourceRow{Kind::FontTexture, name, file, TEXTURE_ALLOW_HALVING, 0, 0.0f, SoundKind::None, glyphs, 256, 256,
                     0, 0, nullptr, nullptr, true};
}

// A ladder strip that repeats along its route, and one rung cell for its growing end.
constexpr FrameRect RECTS_ladder[] = {{0, 0, 256, 16}, {0, 0, 16, 16}};
// Player panel, left and right counter panels, heat gauge fill, bonus notice panel.
constexpr FrameRect RECTS_hud[] = {
    {0, 0, 256, 32}, {0, 32, 256, 28}, {0, 60, 256, 28}, {0, 88, 76, 10}, {0, 100, 200, 24}};
// The two arms of the tentacle turrets, of one size in two colours.
constexpr FrameRect RECTS_tentacle[] = {{0, 0, 128, 24}, {0, 24, 128, 24}};

// The underside of the giant egg. It hangs from its top centre, the point
// placed at the egg's position (the top edge once it has slid in), so it
// shows below that edge; the egg's frame starts at the picture's middle,
// where the egg's lowest point and its hit disc's lowest point lie.
constexpr FrameRect RECTS_veskSurface[] = {{0, 0, 768, 256, 0, 128}};
// The clothed zorblet boss's pieces are drawn at the boss's origin: each
// overlay's origin lies where the boss's origin falls in it, so it covers its
// part of the body (the "_0" names reset the origin for the falling pieces).
// Gloves: a whole wing in its glove (the wing strip's picture), then the glove alone.
constexpr FrameRect RECTS_bossGloves[] = {{0, 0, 128, 64}, {128, 0, 64, 64}};
// Boots: two 64 x 64 cells side by side. Their origins share the y value 68, and their x values 32
// and -32 mirror each other, so each boot is placed on its own side of the boss's origin.
constexpr FrameRect RECTS_bossBoots[] = {{0, 0, 64, 64, 32, 68}, {64, 0, 64, 64, -32, 68}};
// Like every other clothing piece that follows, the scarf has a single rectangle, so its sheet
// size is the size of that rectangle.
constexpr FrameRect RECTS_bossScarf[] = {{0, 0, 128, 64, 0, 40}};
// The cap is the only piece with a negative y origin, so it is drawn on the other side of the
// boss's origin from the pieces below it.
constexpr FrameRect RECTS_bossCap[] = {{0, 0, 96, 64, 0, -62}};
constexpr FrameRect RECTS_bossPants[] = {{0, 0, 128, 96, 0, 48}};
// The coat has the largest single rectangle, 192 x 160, which is the same size as the cell used by
// the zorbletBoss and bossClothesNaked sheets.
constexpr FrameRect RECTS_bossCoat[] = {{0, 0, 192, 160, 0, 8}};
constexpr FrameRect RECTS_bossShirt[] = {{0, 0, 160, 128, 0, 44}};
constexpr FrameRect RECTS_bossUnderwear[] = {{0, 0, 128, 64, 0, 60}};
constexpr FrameRect RECTS_bossUndershirt[] = {{0, 0, 128, 96, 0, 48}};
// The pointer's frames (pressed more and more) with the arrow's tip, their
// top left corner, as the point that follows the mouse.
constexpr FrameRect RECTS_mousePointer[] = {
    {0, 0, 32, 32, 16, 16}, {32, 0, 32, 32, 16, 16}, {64, 0, 32, 32, 16, 16}, {96, 0, 32, 32, 16, 16}};

// The loader's steps in order, one per frame. Rows not listed are names the
// game looks up that the listed steps leave out; they are loaded after the
// last font step, before the closing steps.
constexpr ResourceRow TABLE[] = {
    ResourceRow{Kind::StartupTexture, "progressBar", "system/progressbar.tga", TEXTURE_ALLOW_HALVING, 0, 0.0f,
                SoundKind::None, 2, 256, 48, 256, 24, nullptr, nullptr, true},
    ResourceRow{Kind::StartupTexture, "mousePointer", "system/mousepointer.tga", 0, 0, 0.0f, SoundKind::None, 4, 128,
                32, 0, 0, RECTS_mousePointer, nullptr, true},
    music("musicMenu", "sfx/music/QmxMainThemeFinal.ogg"),
    step(Kind::PlayMusic, "musicMenu"),
    music("musicTheme", "sfx/music/QmxMainThemeFinal.ogg"),
    music("musicBossFight", "sfx/music/QmxBossBattleTheme.ogg"),
    music("musicVesk", "sfx/music/VeskStarFinalTheme.ogg"),
    music("musicGame1", "sfx/music/QmxIngame1.ogg"),
    music("musicGame2", "sfx/music/QmxIngame2.ogg"),
    music("musicGame3", "sfx/music/QmxIngame3.ogg"),
    sample("soundMinorWin", "sfx/music/QmxMinorWinTheme.ogg", 0, 2, 0.0f, SoundKind::Jingle),
    sample("soundGameOver", "sfx/music/QmxGameOverTheme.ogg", 0, 2, 0.0f, SoundKind::Jingle),
    sheet("quarnelco", "system/quarnelco.tga", 1, 256, 128, 1, 0, nullptr, true),
    sheet("languageFlags", "system/languageflags.tga", 5, 64, 40, 4, 0, nullptr, true),
    fontTexture("fontTinyTex", "system/font-tiny.tga", 223),
    fontTexture("fontSmallTex", "system/font-small.tga", 256),
    fontTexture("fontSmallOutlineTex", "system/font-small-outline.tga", 256),
    fontTexture("fontMediumTex", "system/font-medium.tga", 256),
    fontTexture("fontLargeTex1", "system/font-large-1.tga", 75),
    fontTexture("fontLargeTex2", "system/font-large-2.tga", 46),
    fontTexture("fontLargeTex3", "system/font-large-3.tga", 135),
    // Only with a code-page folder: the first switches to its archive, the last back.
    step(Kind::CodepageTextures, "fontSmall"),
    step(Kind::CodepageTextures, "fontSmallOutline"),
    step(Kind::CodepageTextures, "fontMedium"),
    step(Kind::CodepageTextures, "fontLarge"),
    sheet("autoConfigure", "system/autoconfigure.tga", 4, 8, 8, 4, 0, "0:7", true),
    sheet("networkPredictor", "gfx/networkpredictor.tga", 1, 48, 48, 1, 0, nullptr, true),
    sheet("crosshair", "gfx/crosshair.tga", 1, 32, 32, 1, 0, nullptr, true),
    sheet("worldmap", "gfx/worldmap_Qmx.jpg", 1, 512, 256, 1, 0, nullptr, true),
    sheet("pushpin", "gfx/pushpin.tga", 4, 16, 32, 4, 0, nullptr, true),
    rectSheet("ladder", "gfx/dashedline.tga", 2, nullptr, RECTS_ladder),
    sheet("mapMarker", "gfx/mapmarker.tga", 1, 24, 24, 1, 0, nullptr, true),
    sheet("logo", "gfx/logo.tga", 4, 512, 128, 1, 0, nullptr, true),
    sheet("starfield", "gfx/starfield.jpg", 1, 512, 381, 1, 0, "0:1", true),
    sheet("starfieldHyperspace", "gfx/starfield-hyperspace.jpg", 1, 512, 381, 1, 1, "0:1", true),
    sheet("galaxy", "gfx/galaxy.jpg", 1, 512, 384, 1, 0, nullptr, true),
    sheet("debugCircle", "gfx/debugcircle.tga", 1, 64, 64, 1, 0, nullptr, true),
    sheet("debugGroup", "gfx/debuggroup.tga", 1, 64, 64, 1, 0, nullptr, true),
    sheet("editbox", "gfx/editbox.tga", 3, 128, 40, 1, 2, nullptr, true),
    sheet("button", "gfx/button.tga", 3, 128, 40, 1, 2, nullptr, true),
    sheet("speechBubble", "gfx/speechbubble.tga", 2, 96, 64, 2, 0, nullptr, true),
    sheet("scoreboard", "gfx/scoreboard.tga", 1, 212, 104, 1, 0, "0:1", true),
    rectSheet("hud", "gfx/hud.tga", 0, "0:7 1:1 2:3 3:4 4:4", RECTS_hud),
    sheet("percentageBar", "gfx/percentagebar.tga", 2, 256, 16, 1, 2, nullptr, true),
    sheet("progressBoss", "gfx/progressboss.tga", 2, 256, 16, 1, 2, nullptr, true),
    sheet("medals", "gfx/medals.tga", 13, 64, 64, 4, 0, "*:5", true),
    sheet("circleBlur", "gfx/circleblur.tga", 5, 32, 32, 5, 0, nullptr, true),
    sheet("smoke", "gfx/smoke.tga", 8, 64, 64, 4, 0, nullptr, true),
    sheet("explosion", "gfx/explosion.tga", 16, 64, 64, 4, 0, nullptr, true),
    sheet("ring", "gfx/ring.tga", 4, 64, 16, 1, 0, nullptr, true),
    sheet("ring2", "gfx/ring2.tga", 1, 64, 16, 1, 0, nullptr, true),
    sheet("glint", "gfx/glint.tga", 1, 32, 32, 1, 0, nullptr, true),
    sheet("warningStrip", "gfx/warningstrip.tga", 1, 256, 16, 1, 2, nullptr, true),
    sheet("feather", "gfx/feather.tga", 8, 32, 32, 8, 0, nullptr, true),
    sheet("particle1", "gfx/particle1.tga", 1, 16, 16, 1, 0, nullptr, true),
    sheet("exhaust", "gfx/exhaust.tga", 1, 32, 32, 1, 0, nullptr, true),
    sheet("energyPull", "gfx/energypull.tga", 1, 64, 16, 1, 0, "0:6", true),
    sheet("spark", "gfx/spark.tga", 2, 32, 8, 1, 0, "0:6", true),
    sheet("flareBig", "gfx/flarebig.tga", 1, 128, 128, 1, 0, nullptr, true),
    sheet("flareSmall", "gfx/flaresmall.tga", 4, 64, 64, 4, 0, nullptr, true),
    sheet("splatWhite", "gfx/splatwhite.tga", 1, 64, 64, 1, 0, nullptr, true),
    sheet("splatVesk", "gfx/splatvesk.tga", 1, 64, 64, 1, 0, nullptr, true),
    sheet("blackHole", "gfx/blackhole.tga", 1, 128, 128, 1, 0, nullptr, true),
    sheet("sun", "gfx/sun.tga", 1, 128, 128, 1, 0, nullptr, true),
    sheet("sunCorona", "gfx/suncorona.tga", 1, 256, 256, 1, 0, nullptr, true),
    sheet("earth", "gfx/earth.tga", 1, 256, 256, 1, 0, "0:2", true),
    sheet("asteroid", "gfx/asteroid.tga", 41, 56, 56, 8, 0, nullptr, true),
    sheet("flyingSaucer", "gfx/flyingsaucer.tga", 8, 96, 48, 2, 0, nullptr, true),
    sheet("giftbox", "gfx/giftbox.tga", 8, 32, 32, 8, 0, nullptr, true),
    sheet("giftbow", "gfx/giftbow.tga", 8, 32, 32, 8, 0, nullptr, true),
    sheet("atom", "gfx/atom.tga", 8, 32, 32, 8, 0, nullptr, true),
    sheet("coin", "gfx/coin.tga", 12, 24, 24, 10, 0, nullptr, true),
    sheet("eggBreak", "gfx/eggbreak.tga", 8, 32, 32, 8, 0, nullptr, true),
    sheet("introVeskStar", "gfx/introveskstar.tga", 6, 128, 128, 2, 0, nullptr, true),
    sheet("introBoss", "gfx/introboss.tga", 1, 192, 160, 1, 0, nullptr, true),
    sheet("spaceBurger", "gfx/spaceburger.tga", 2, 128, 96, 2, 0, nullptr, true),
    sheet("introEgg", "gfx/introegg.tga", 1, 96, 128, 1, 0, "0:5", true),
    sheet("underConstruction", "gfx/underconstruction.tga", 1, 256, 192, 1, 0, nullptr, true),
    sheet("roadSignFood", "gfx/roadsignfood.tga", 1, 128, 128, 1, 0, nullptr, true),
    sheet("spaceship", "gfx/spaceship.tga", 9, 56, 56, 4, 0, nullptr, true),
    sheet("spaceship360", "gfx/spaceship360.tga", 16, 48, 48, 5, 0, nullptr, true),
    sheet("bulletDefault", "gfx/bulletdefault.tga", 2, 16, 16, 2, 0, nullptr, true),
    sheet("bulletNeutron", "gfx/bulletneutron.tga", 3, 16, 16, 3, 0, nullptr, true),
    sheet("bulletGatling", "gfx/bulletgatling.tga", 2, 32, 8, 1, 2, nullptr, true),
    sheet("bulletPurpleBolt", "gfx/bulletpurplebolt.tga", 1, 16, 16, 1, 0, nullptr, true),
    sheet("bulletZigZag", "gfx/bulletzigzag.tga", 1, 16, 16, 1, 0, nullptr, true),
    sheet("lightning", "gfx/lightning.tga", 1, 256, 32, 1, 2, nullptr, true),
    sheet("laser", "gfx/laser.tga", 4, 256, 16, 1, 2, nullptr, true),
    sheet("laserGreen", "gfx/lasergreen.tga", 1, 256, 16, 1, 2, nullptr, true),
    sheet("thickLaser", "gfx/thicklaser.tga", 1, 256, 32, 1, 2, nullptr, true),
    sheet("taperBeamRed", "gfx/taperbeamred.tga", 1, 256, 32, 1, 2, nullptr, true),
    sheet("taperBeamGreen", "gfx/taperbeamgreen.tga", 1, 256, 32, 1, 2, nullptr, true),
    sheet("taperBeamVesk", "gfx/taperbeamvesk.tga", 1, 256, 32, 1, 2, nullptr, true),
    rectSheet("tentacle", "gfx/tentacle.tga", 2, nullptr, RECTS_tentacle),
    sheet("exhaustSpaceship", "gfx/exhaustspaceship.tga", 4, 32, 32, 4, 0, nullptr, true),
    sheet("superMissile", "gfx/supermissile.tga", 4, 64, 24, 4, 0, nullptr, true),
    sheet("fryingPan", "gfx/fryingpan.tga", 8, 96, 48, 2, 0, nullptr, true),
    sheet("food", "gfx/food.tga", 9, 32, 32, 8, 0, nullptr, true),
    sheet("egg", "gfx/egg.tga", 4, 16, 20, 4, 0, nullptr, true),
    sheet("present", "gfx/present.tga", 2, 96, 96, 2, 0, nullptr, true),
    sheet("zorbletWings", "gfx/zorbletwings.tga", 8, 64, 32, 4, 0, nullptr, true),
    sheet("zorbletBody", "gfx/zorbletbody.tga", 25, 48, 48, 5, 0, nullptr, true),
    sheet("zorbletBlink", "gfx/zorbletblink.tga", 1, 48, 48, 1, 0, nullptr, true),
    sheet("zorbletBalloon", "gfx/zorbletballoon.tga", 6, 64, 96, 4, 0, nullptr, true),
    sheet("zorbletBoss", "gfx/zorbletboss.tga", 2, 192, 160, 1, 0, nullptr, true),
    sheet("zorbletBossHead", "gfx/zorbletbosshead.tga", 4, 96, 96, 2, 0, nullptr, true),
    sheet("zorbletBossWing", "gfx/zorbletbosswing.tga", 1, 128, 64, 1, 2, nullptr, true),
    rectSheet("bossClothesGloves", "gfx/bossclothes_gloves.tga", 2, nullptr, RECTS_bossGloves),
    rectSheet("bossClothesGloves_0", "gfx/bossclothes_gloves.tga", 2, "1:r", RECTS_bossGloves),
    rectSheet("bossClothesScarf", "gfx/bossclothes_scarf.tga", 0, nullptr, RECTS_bossScarf),
    rectSheet("bossClothesScarf_0", "gfx/bossclothes_scarf.tga", 0, "0:r", RECTS_bossScarf),
    rectSheet("bossClothesBoots", "gfx/bossclothes_boots.tga", 0, nullptr, RECTS_bossBoots),
    rectSheet("bossClothesBoots_0", "gfx/bossclothes_boots.tga", 0, "0:r", RECTS_bossBoots),
    rectSheet("bossClothesCap", "gfx/bossclothes_cap.tga", 0, nullptr, RECTS_bossCap),
    rectSheet("bossClothesCap_0", "gfx/bossclothes_cap.tga", 0, "0:r", RECTS_bossCap),
    rectSheet("bossClothesPants", "gfx/bossclothes_pants.tga", 0, nullptr, RECTS_bossPants),
    rectSheet("bossClothesPants_0", "gfx/bossclothes_pants.tga", 0, "0:r", RECTS_bossPants),
    rectSheet("bossClothesCoat", "gfx/bossclothes_coat.tga", 0, nullptr, RECTS_bossCoat),
    rectSheet("bossClothesCoat_0", "gfx/bossclothes_coat.tga", 0, "0:r", RECTS_bossCoat),
    rectSheet("bossClothesShirt", "gfx/bossclothes_shirt.tga", 0, nullptr, RECTS_bossShirt),
    rectSheet("bossClothesShirt_0", "gfx/bossclothes_shirt.tga", 0, "0:r", RECTS_bossShirt),
    rectSheet("bossClothesUnderwear", "gfx/bossclothes_underwear.tga", 0, nullptr, RECTS_bossUnderwear),
    rectSheet("bossClothesUnderwear_0", "gfx/bossclothes_underwear.tga", 0, "0:r", RECTS_bossUnderwear),
    rectSheet("bossClothesUndershirt", "gfx/bossclothes_undershirt.tga", 0, nullptr, RECTS_bossUndershirt),
    rectSheet("bossClothesUndershirt_0", "gfx/bossclothes_undershirt.tga", 0, "0:r", RECTS_bossUndershirt),
    sheet("bossClothesNaked", "gfx/bossclothes_naked.tga", 1, 192, 160, 1, 0, nullptr, true),
    sheet("bossUfo", "gfx/bossufo.tga", 6, 128, 64, 2, 0, nullptr, true),
    sheet("lasergun", "gfx/lasergun.tga", 5, 48, 48, 5, 0, nullptr, true),
    sheet("rocket", "gfx/rocket.tga", 1, 64, 24, 1, 0, nullptr, true),
    sheet("bossMotherZorblet", "gfx/bossmotherzorblet.tga", 2, 256, 192, 1, 0, nullptr, true),
    sheet("eggShip", "gfx/eggship.tga", 1, 128, 96, 1, 0, nullptr, true),
    sheet("bugle", "gfx/bugle.tga", 1, 96, 48, 1, 0, nullptr, true),
    sample("mouseClick", "sfx/clickXP.ogg", 0, 2, 0.0f, SoundKind::Effect),
    sample("pop", "sfx/pop.ogg", SAMPLE_OVER_POS, 3, 0.025f, SoundKind::Effect),
    sample("eggSplat", "sfx/(eggsplat,dopplered).ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("glassSqueak", "sfx/glasssqueak.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("lightningMiss", "sfx/lightningmiss.ogg", SAMPLE_OVER_POS | SAMPLE_LOOP, 2, 0.0f, SoundKind::Loop),
    sample("lightningHit", "sfx/lightninghit.ogg", SAMPLE_OVER_POS | SAMPLE_LOOP, 4, 0.0f, SoundKind::Loop),
    sample("plasmaMiss", "sfx/plasmamiss.ogg", SAMPLE_OVER_POS | SAMPLE_LOOP, 2, 0.0f, SoundKind::Loop),
    sample("plasmaHit", "sfx/plasmahit.ogg", SAMPLE_OVER_POS | SAMPLE_LOOP, 4, 0.0f, SoundKind::Loop),
    sample("extraLife", "sfx/extralife.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("extraMissile", "sfx/extramissile.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("missileLaunch", "sfx/missilelaunch.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("rocketSound", "sfx/rocket.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("explosionMissile", "sfx/explosionmissile.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("explosionPlayer", "sfx/explosionplayer.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("explosionBoss", "sfx/(bossexplosion).ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("explosionMedium", "sfx/explosionmedium.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("explosionSmall", "sfx/explosionsmall.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("superMine", "sfx/supermine.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbPluck1", "sfx/zorblet1b1(pluck).ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbPluck2", "sfx/zorblet1b2(pluck).ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbPluck3", "sfx/zorblet1b3(pluck).ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbPluck4", "sfx/zorblet1b4(pluck).ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbPluck5", "sfx/zorblet1b5(pluck).ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbPluck6", "sfx/zorblet1b6(pluck).ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbDie1", "sfx/zorbletdie1.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbDie2", "sfx/zorbletdie2.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbDie3", "sfx/zorbletdie3.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbDie4", "sfx/zorbletdie4.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbDie5", "sfx/zorbletdie5.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbDie6", "sfx/zorbletdie6.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zorbBossCry", "sfx/zorbletbosscry.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("zorbBossDie", "sfx/zorbletbossdie.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("ricochet1", "sfx/ricochet1.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("ricochet2", "sfx/ricochet2.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("ricochet3", "sfx/ricochet3.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("rock1", "sfx/rock1.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("rock2", "sfx/rock2.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("rock3", "sfx/rock3.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("rock4", "sfx/rock4.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("veskCrack1", "sfx/veskcrack1.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("veskCrack2", "sfx/veskcrack2.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("veskCrack3", "sfx/veskcrack3.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("veskCrack4", "sfx/veskcrack4.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("eat1", "sfx/eat1.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("eat2", "sfx/eat2.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("eat3", "sfx/eat3.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("eat4", "sfx/eat4.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("eat5", "sfx/eat5.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("eggShellCrack", "sfx/eggshellcrack.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("veskBubble", "sfx/veskbubble.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("eggDrop", "sfx/eggdrop.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("eggBreakSound", "sfx/eggbreak.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("ufoEngine", "sfx/ufoengine.ogg", SAMPLE_OVER_POS | SAMPLE_LOOP, 2, 0.0f, SoundKind::Loop),
    sample("saucerEngine", "sfx/saucerengine.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("redBeamSound", "sfx/redbeam.ogg", SAMPLE_OVER_POS | SAMPLE_LOOP, 2, 0.0f, SoundKind::Loop),
    sample("greenBeamSound", "sfx/greenbeam.ogg", SAMPLE_OVER_POS | SAMPLE_LOOP, 2, 0.0f, SoundKind::Loop),
    sample("veskBeamSound", "sfx/veskbeam.ogg", SAMPLE_OVER_POS | SAMPLE_LOOP, 4, 0.0f, SoundKind::Loop),
    sample("veskBeamCharge", "sfx/veskbeamcharge.ogg", SAMPLE_OVER_POS, 4, 0.0f, SoundKind::Effect),
    sample("loseClothing", "sfx/loseclothing.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("gatlingSound", "sfx/gatling.ogg", SAMPLE_OVER_POS, 5, 0.0f, SoundKind::Effect),
    sample("defaultWeaponSound", "sfx/defaultweapon.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("greenWeaponSound", "sfx/greenweapon.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("laserWeaponSound", "sfx/laserweapon.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("forkWeaponSound", "sfx/forkweapon.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("switchWeaponSound", "sfx/switchweapon.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("powerupWeaponSound", "sfx/powerupweapon.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("coinSound", "sfx/coin.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("zap2", "sfx/zap2.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zap3", "sfx/zap3.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("bugleZap", "sfx/buglezap.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("zigzagZap", "sfx/zigzagzap.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("tubePop", "sfx/tubepop.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("messageBeep", "sfx/messagebeep.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("bonusBeep", "sfx/bonusbeep.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("speechBeep", "sfx/speechbeep.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("overheatBeep", "sfx/overheatbeep.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("bugleBeep", "sfx/buglebeep.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("overheat", "sfx/overheat.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("hyperspaceEngine", "sfx/hyperspaceengine.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("hyperspaceEngineStop", "sfx/hyperspaceenginestop.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("balloonPop", "sfx/balloonpop.ogg", SAMPLE_OVER_POS, 2, 0.0f, SoundKind::Effect),
    sample("balloonDeflate", "sfx/balloondeflate.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("sleighBells", "sfx/sleighbells.ogg", SAMPLE_OVER_POS, 3, 0.0f, SoundKind::Effect),
    sample("needleScratch", "sfx/needlescratch.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("cometWhoosh", "sfx/cometwhoosh.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("doorBell", "sfx/doorbell.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("skid", "sfx/skid.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    sample("bonk", "sfx/bonk.ogg", SAMPLE_OVER_POS, 1, 0.0f, SoundKind::Effect),
    step(Kind::Font, "fontTiny"),
    step(Kind::Font, "fontSmall"),
    step(Kind::Font, "fontSmallOutline"),
    step(Kind::Font, "fontMedium", FONT_REGISTERED_LATER),
    step(Kind::FontRegistration, "fontMedium"),
    step(Kind::Font, "fontLarge"),
    // Only in a single-language edition (without a code-page folder they find nothing).
    step(Kind::CodepageGlyphs, "fontSmall"),
    step(Kind::CodepageGlyphs, "fontSmallOutline"),
    step(Kind::CodepageGlyphs, "fontMedium"),
    step(Kind::CodepageGlyphs, "fontLarge"),
    // Names the game looks up that the listed steps do not load.
    extraMusic("musicWin", "sfx/music/QmxWinTheme.ogg"),
    sheet("asteroidLava", "gfx/asteroidlava.tga", 41, 56, 56, 8, 0, nullptr, false),
    sheet("comet", "gfx/comet.tga", 1, 128, 128, 1, 0, nullptr, false),
    sheet("cometTail", "gfx/comettail.tga", 1, 256, 64, 1, 0, nullptr, false),
    sheet("scooter", "gfx/scooter.tga", 16, 32, 32, 8, 0, nullptr, false),
    sheet("sphereship", "gfx/sphereship.tga", 1, 192, 192, 1, 0, nullptr, false),
    sheet("veskRaygun", "gfx/veskraygun.tga", 1, 128, 48, 1, 0, nullptr, false),
    rectSheet("veskSurface", "gfx/vesksurface.tga", 0, nullptr, RECTS_veskSurface, false),
    sheet("veskVesk", "gfx/veskvesk.tga", 1, 160, 160, 1, 0, nullptr, false),
    sheet("veskWhite", "gfx/veskwhite.tga", 1, 256, 256, 1, 0, nullptr, false),
    sheet("bulletFork", "gfx/bulletfork.tga", 2, 16, 16, 2, 0, nullptr, false),
    sheet("energyPull2", "gfx/energypull2.tga", 1, 128, 16, 1, 2, nullptr, false),
    sheet("plasmaSmooth", "gfx/plasmasmooth.tga", 1, 256, 32, 1, 2, nullptr, false),
    sheet("plasmaNoise", "gfx/plasmanoise.tga", 1, 256, 32, 1, 2, nullptr, false),
    sheet("saturn", "gfx/saturn.tga", 1, 256, 128, 1, 0, nullptr, false),
    sheet("billboard", "gfx/billboard.tga", 1, 256, 128, 1, 0, nullptr, false),
    sheet("enterprise", "gfx/enterprise.tga", 1, 192, 96, 1, 0, nullptr, false),
    sheet("confusingSign", "gfx/confusingsign.tga", 1, 128, 128, 1, 0, nullptr, false),
    sheet("grandOpening", "gfx/grandopening.tga", 1, 256, 96, 1, 0, nullptr, false),
    step(Kind::SeedAndConfigure, "seedAndConfigure"),
    step(Kind::LanguageQuestion, "languageQuestion"),
    step(Kind::Finish, "finish"),
};

// Each font names the textures that hold its glyphs, and the count after the list matches the
// list's length: 1 for each font, and 3 for fontLarge. For fontLarge the second number of each
// entry is the running total of the earlier textures' glyph counts from TABLE: 0, then 75, then 75
// + 46 = 121. The remaining fields are passed through to the font code unchanged.
constexpr FontRow FONTS[] = {
    {"fontTiny", 1, {{"fontTinyTex", 0xFFFF}}, 1, 3, 1, 0, 0, true, true, false},
    {"fontSmall", 2, {{"fontSmallTex", 0}}, 1, 3, 1, 2, 4, true, true, true},
    {"fontSmallOutline", 3, {{"fontSmallOutlineTex", 0}}, 1, 3, -1, 3, 5, true, false, true},
    {"fontMedium", 4, {{"fontMediumTex", 0}}, 1, 6, 0, 3, 5, true, true, true},
    {"fontLarge", 5, {{"fontLargeTex1", 0}, {"fontLargeTex2", 75}, {"fontLargeTex3", 121}}, 3, 16, 1, 5, 11, false, false,
     true},
};

// Each family matches one FONTS name, and fontTiny has none, so findCodepageFamily returns null
// for it. The path pattern takes a string and then a number, and the texture-name pattern takes a
// number, in printf style, filled in by whoever builds the per-code-page textures.
constexpr CodepageFamily CODEPAGE[] = {
    {"fontSmall", "system/%s/font-small-%d.tga", "fontSmallCodepageTex%d"},
    {"fontSmallOutline", "system/%s/font-small-outline-%d.tga", "fontSmallOutlineCodepageTex%d"},
    {"fontMedium", "system/%s/font-medium-%d.tga", "fontMediumCodepageTex%d"},
    {"fontLarge", "system/%s/font-large-%d.tga", "fontLargeCodepageTex%d"},
};

}  // namespace

// Returns the whole table in order, including steps and unlisted rows, because the loader needs
// every step, not just the resources.
std::span<const ResourceRow> manifest() { return TABLE; }

// Built once, on the first call, through a function-local static, whose initialisation C++ runs
// only once even under concurrent first calls. Later calls return the same vector.
const std::vector<std::reference_wrapper<const ResourceRow>>& table() {
  static const std::vector<std::reference_wrapper<const ResourceRow>> rows = [] {
    std::vector<std::reference_wrapper<const ResourceRow>> v;
    // Keeps only the rows that isResource accepts, in table order. The references point into the
    // static TABLE, so they never dangle.
    for (const ResourceRow& r : TABLE)
      if (isResource(r.kind)) v.push_back(std::cref(r));
    return v;
  }();
  return rows;
}

// Spans over static constexpr arrays, so callers can keep them for the whole run.
std::span<const FontRow> fonts() { return FONTS; }
std::span<const CodepageFamily> codepageFamilies() { return CODEPAGE; }

// Decides whether the loader performs a step for this edition. Only the three kinds in the switch
// are filtered, and every other kind always applies.
bool stepApplies(Kind k, const Edition& edition) {
  switch (k) {
    // Start-up textures are never handled as per-frame steps here, even though they sit at the
    // head of the table.
    case Kind::StartupTexture:
      return false;
    // Code-page texture loading runs only when the edition has a code-page folder.
    case Kind::CodepageTextures:
      return edition.codepageFolder;
    // Glyph steps are skipped in multilanguage editions. Without a code-page folder they run but,
    // as the table notes, find nothing.
    case Kind::CodepageGlyphs:
      return !edition.multilanguage;
    default:
      return true;
  }
}

// A linear scan in table order that returns the first matching resource row, or null when the name
// is unknown. Rows rejected by isResource are skipped, so a step that shares its name with a
// resource is passed over whenever isResource rejects that step's kind. The returned pointer
// refers to static data.
const ResourceRow* find(std::string_view name) {
  for (const ResourceRow& r : TABLE)
    if (isResource(r.kind) && name == r.name) return &r;
  return nullptr;
}

// Matches the font name exactly, not the texture names: "fontLarge" is found, but "fontLargeTex1"
// returns null.
const FontRow* findFont(std::string_view name) {
  for (const FontRow& f : FONTS)
    if (name == f.name) return &f;
  return nullptr;
}

// Keyed by font name, and like findFont it returns null when nothing matches.
const CodepageFamily* findCodepageFamily(std::string_view font) {
  for (const CodepageFamily& c : CODEPAGE)
    if (font == c.font) return &c;
  return nullptr;
}

// Returns an all-zero rectangle for any index outside 0 to frames - 1. With frames at zero (music,
// samples and steps) every index gives that empty result.
FrameRect frameRect(const ResourceRow& row, int32_t i) {
  if (i < 0 || i >= row.frames) return FrameRect{0, 0, 0, 0};
  // An explicit rectangle list takes precedence over the grid, including the origin values it
  // carries.
  if (row.rects) return row.rects[i];
  // Rows with frames but no cell size, such as font textures, stop here, so the grid arithmetic
  // below never divides by a zero cell width.
  if (row.cellWidth <= 0 || row.cellHeight <= 0) return FrameRect{0, 0, 0, 0};
  // Derives the column count from width / cellWidth, which sheet() made an exact multiple. The
  // grid is filled row by row. For asteroid with i = 10: 448 / 56 = 8 columns, so x = (10 % 8) *
  // 56 = 112 and y = (10 / 8) * 56 = 56.
  int32_t columns = row.width / row.cellWidth;
  return FrameRect{int16_t((i % columns) * row.cellWidth), int16_t((i / columns) * row.cellHeight),
                   int16_t(row.cellWidth), int16_t(row.cellHeight)};
}

// Splits a reference such as "coin:3" into name "coin" and frame 3. Without a colon, the whole
// string is the name and frame is -1. Outputs are always assigned, and the name views alias the
// input's characters, so they live only as long as it does.
void splitFrameName(std::string_view full, std::string_view& name, int32_t& frame) {
  // Uses the last colon, so any earlier colons stay in the name: "a:b:2" gives name "a:b" and
  // frame 2.
  size_t colon = full.rfind(':');
  // Set before the search so that every early return reports "no frame".
  frame = -1;
  if (colon == std::string_view::npos) {
    name = full;
    return;
  }
  name = full.substr(0, colon);
  std::string_view digits = full.substr(colon + 1);
  int32_t value = 0;
  // Parses a base-10 integer from the text after the colon. from_chars accepts a leading minus
  // sign but not a plus sign or spaces.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The frame is kept only if the parse succeeds and uses every character. "coin:" fails on the
  // empty text, and "coin:3x" stops before the end, so both give -1 while the name is still set to
  // "coin".
  frame = (ec == std::errc() && end == digits.data() + digits.size()) ? value : -1;
}

}  // namespace resources
