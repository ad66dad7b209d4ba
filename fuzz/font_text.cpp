// Texts as the quad font receives them from text tables and players: the
// bytes are measured, counted and drawn (directly and through the glyph cache)
// on the recording device. The first byte chooses the drawing flags and the
// second the width to measure against; the rest is the text, up to its first
// zero byte.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../tests/support/GlyphSheet.cpp"
#include "FuzzSupport.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "platform/RecordingGraphicsDevice.h"

namespace {
FontQuad* font = nullptr;
RecordingGraphicsDevice* device = nullptr;
std::string folder;

void removeFolder() {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The engine writes its log and settings into a folder of its own.
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  folder = (std::filesystem::temp_directory_path() / "qmxfuzz.XXXXXX").string();
  if (!::mkdtemp(folder.data())) return 0;
  std::atexit(removeFolder);
  std::filesystem::create_directories(folder + "/3.51");
  ::setenv("U3_APP_DATA_PATH", folder.c_str(), 1);
  // The log file is opened in the current folder: start the engine there, then
  // return, so corpus paths given relative to the starting folder still work.
  std::error_code ec;
  std::filesystem::path start = std::filesystem::current_path(ec);
  if (::chdir(folder.c_str()) != 0) return 0;
  new Kez();
  if (::chdir(start.c_str()) != 0) return 0;
  device = dynamic_cast<RecordingGraphicsDevice*>(kez->pKezGraphics->dxDevice);
  if (!device) return 0;
  device->recordStates = false;
  // Glyphs for the symbols 33..255 and for the escaped symbols 256..300.
  font = new FontQuad();
  font->addSourceTexture(makeGlyphSheet(33, 255), 33);
  font->addSourceTexture(makeGlyphSheet(256, 300), 256);
  font->buildFont();
  fuzzsupport::forgetRecordedCalls();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!font || !device || size < 2) return 0;
  fuzzsupport::ForgetsRecordedCalls forgets;
  const uint32_t flags = (data[0] & 0x0F) | ((data[0] & 0x10) ? FontQuad::NO_CACHE : 0) |
                         ((data[0] & 0x20) ? FontQuad::BASELINE : 0);
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const char* t = text.c_str();
  const int32_t limit = data[1] * 4;
  int32_t w = 0, h = 0, max = limit;
  font->getTextSize(t, &max, w, h);
  // Stopped early: the bytes that fit lie inside the text, and so does the width.
  if (max != limit && (max < 0 || max > int32_t(std::strlen(t)) || w > limit)) __builtin_trap();
  (void)FontQuad::countSymbols(t);
  // Each input is a new frame, so cache rows are handed on as in a running game.
  ++kez->frameCount;
  for (int32_t& counter : kez->frameCounters) counter = 0;
  if (data[0] & 0x40)
    font->drawTextShadowedAt(-100.0f, 50.0f, 0.0f, 0xFFFFFFFF, flags, t, 2.0f, -2.0f, 0.0f, 0x80000000);
  else
    font->drawTextAt(0.0f, 0.0f, 0.0f, 0xFF808080, flags, t);
  return 0;
}
