#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Every resource that the game loads by name: music streams, sound samples,
// sprite sheets, font source textures, fonts and the two start-up textures.
// The loader walks this table in order; the data generator draws, renders and
// synthesises exactly what it lists, and a test checks the generated archive
// against it.
namespace resources {

enum class Kind : uint8_t {
  Music,           // SoundStream, stream flags in `flags`
  Sample,          // Sound, sample flags in `flags`
  Sprite,          // Texture registered with its frames, name:%d
  FontTexture,     // Texture registered without frame names (glyph source of a font)
  StartupTexture,  // Texture loaded by the start-up before the loader runs
  // Loader steps that read no file of their own; `name` says what they act on.
  PlayMusic,         // the stream `name` becomes the current music
  CodepageTextures,  // the glyph textures of the code-page family of font `name`
  Font,              // the font `name` of the font table, built and stored in its slot
  FontRegistration,  // registers the font `name` built by an earlier step
  CodepageGlyphs,    // adds the code-page glyph textures to font `name`
  SeedAndConfigure,  // seeds the C generator and applies the configuration
  LanguageQuestion,  // asks for the language when none is chosen yet
  Finish,            // sets the language and runs the second start-up phase
};

// True for the rows of files the game loads (the generator makes each of them).
constexpr bool isResource(Kind k) { return k <= Kind::StartupTexture; }

// The conditions under which a loader step applies, fixed for a run.
struct Edition {
  bool multilanguage = true;
  bool codepageFolder = false;  // the single language names a folder of extra glyphs
};
// True when a loader step of kind `k` applies in `edition`: the code-page
// texture steps need a code-page folder, the code-page glyph steps a
// single-language edition; the start-up textures are no loader steps.
bool stepApplies(Kind k, const Edition& edition);

// What a sample or stream sounds like to the generator and how the game plays it.
enum class SoundKind : uint8_t {
  None,
  Effect,  // a short one-shot effect
  Loop,    // an effect that loops until stopped (sample flags 0x20004)
  Jingle,  // a short tune played once
  Music,   // a looping music stream
};

// Texture flags.
constexpr uint32_t TEXTURE_FORCE_ALPHA = 1;
constexpr uint32_t TEXTURE_ALLOW_HALVING = 2;
// Sample flags.
constexpr uint32_t SAMPLE_OVER_POS = 0x20000;
constexpr uint32_t SAMPLE_LOOP = 0x4;
// Stream flags.
constexpr uint32_t STREAM_LOOP = 4;
// Font steps: the font is registered by a later step of its own.
constexpr uint32_t FONT_REGISTERED_LATER = 1;

// One frame rectangle of a sheet, in image pixels, with the side file's origin
// correction (0 when none).
struct FrameRect {
  int16_t left, top, width, height;
  int16_t originAdjustX = 0, originAdjustY = 0;
};

struct ResourceRow {
  Kind kind;
  const char* name;
  const char* file;
  uint32_t flags;         // texture, sample or stream flags
  int32_t maxPlaybacks;   // samples: simultaneous playbacks
  float minInterval;      // samples: shortest time between two starts, seconds
  SoundKind sound;        // samples and streams
  int32_t frames;         // sheets: number of frames (name:0 to name:frames-1)
  int32_t width, height;  // image size in pixels
  int32_t cellWidth, cellHeight;  // uniform grid of frames (row-major), 0 when `rects` or glyphs
  const FrameRect* rects;         // explicit frame rectangles, or null
  // Frame fixes run after registration: "k:a" anchors frame k with code a,
  // "*:a" anchors every frame, "k:r" resets the origin of frame k; separated by blanks.
  const char* fixes;
  // False for names that the game looks up but that the loader's original list
  // did not carry; the loader loads them after the listed ones.
  bool listed;
};

// The font settings of one `FontQuad`, and its glyph sources.
struct FontSource {
  const char* texture;
  uint16_t firstSymbol;  // 0xFFFF: continue at the font's next symbol
};
struct FontRow {
  const char* name;
  int32_t slot;  // the font pointer slot of the application object (1..5)
  FontSource sources[3];
  int32_t sourceCount;
  int32_t spaceWidth, letterSpacing, accentDropUpper, accentDropLower;
  bool textCache, whiteCacheBackground, composeAccents;
};

// The glyph textures of a language whose characters do not fit in a byte: one
// family per font, files "system/<folder>/font-...-%d.tga" numbered from 1 in
// the archive "<main archive>.<folder>", registered as "...CodepageTex%d".
struct CodepageFamily {
  const char* font;         // the font that receives the glyphs
  const char* filePattern;  // "%s" folder, "%d" number
  const char* namePattern;  // "%d" number
};

// The loader's steps in order: every resource row and every step that loads no
// file. The start-up textures come first; the loader skips them.
std::span<const ResourceRow> manifest();
// The resource rows alone (files the game loads), in manifest order.
const std::vector<std::reference_wrapper<const ResourceRow>>& table();
std::span<const FontRow> fonts();
std::span<const CodepageFamily> codepageFamilies();
// The font table's row of a font name, or null.
const FontRow* findFont(std::string_view name);
// The code-page family of a font name, or null.
const CodepageFamily* findCodepageFamily(std::string_view font);

// The resource row of a name (plain name, without a frame number), or null.
const ResourceRow* find(std::string_view name);
// Frame `i` of a sheet row (grid or explicit rectangles). Glyph textures have no
// fixed rectangles: their frames come from their side files.
FrameRect frameRect(const ResourceRow& row, int32_t i);
// Splits "name:frame" into its parts; a name without a colon gives frame -1.
void splitFrameName(std::string_view full, std::string_view& name, int32_t& frame);

// Symbols of the code-page fonts start here; a font holds symbols below 1024.
constexpr int32_t FIRST_CODEPAGE_SYMBOL = 256;
constexpr int32_t MAX_CODEPAGE_SYMBOLS = 1024 - FIRST_CODEPAGE_SYMBOL;

}  // namespace resources
