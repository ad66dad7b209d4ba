// An image file with its side file, loaded as a texture: whole, halved or cut
// into a mosaic, on a headless engine.
//
// Input: byte 0 holds the settings (bit 0: the 256 x 256 simulation, bit 1:
// halving allowed, bit 2: forced alpha, bit 3: 16-bit textures, bit 4: a side
// file is present, bits 5-6: 0 TGA, 1 BMP, else JPEG); bytes 1-2 the image's
// length n (little-endian); then n image bytes; the rest is the side file.
//
// Inputs that the decoder or the side-file check refuse are fatal in the game
// (with a clear message) and skipped here; everything they accept must load.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/FileManager.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/MemoryImageFile.h"
#include "engine/MemoryIniFile.h"
#include "engine/RuntimeClassManager.h"
#include "engine/Skin.h"
#include "engine/Texture.h"

namespace {
std::string workFolder;
void removeWorkFolder() {
  std::error_code ec;
  std::filesystem::remove_all(workFolder, ec);
}

const char* const kImageNames[3] = {"f.tga", "f.bmp", "f.jpg"};

bool writeFile(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> input(uint8_t settings, const std::vector<uint8_t>& image, const std::string& side) {
  std::vector<uint8_t> out = {settings, uint8_t(image.size() & 0xFF), uint8_t(image.size() >> 8)};
  out.insert(out.end(), image.begin(), image.end());
  out.insert(out.end(), side.begin(), side.end());
  return out;
}

// Seed inputs: each kind of file, whole, halved and as a mosaic, with skins.
void writeSeeds(const std::string& folder) {
  auto encode = [](int kind, int w, int h) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    std::string path = std::string("seed") + (kind == 0 ? ".tga" : kind == 1 ? ".bmp" : ".jpg");
    if (kind == 0) MemoryImageFile::saveTGA(path, px.data(), w, h);
    else if (kind == 1) MemoryImageFile::saveBMP(path, px.data(), w, h);
    else MemoryImageFile::saveJPG(path, 80, px.data(), w, h);
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
      std::fclose(f);
    }
    return bytes;
  };
  const std::string skins =
      "[Skin 0]\nleft=0\ntop=0\nwidth=5\nheight=3\n[Skin 1]\nleft=2\ntop=1\nwidth=6\nheight=6\n"
      "origin_adjust_x=1\norigin_adjust_y=-2\n";
  const std::string wideSkins = "[Skin 0]\nleft=250\ntop=0\nwidth=20\nheight=7\n[Skin 1]\nleft=0\ntop=0\nwidth=300\nheight=9\n";
  const std::vector<std::vector<uint8_t>> seeds = {
      input(0x10, encode(0, 8, 8), skins),  input(0x31, encode(1, 12, 9), skins),
      input(0x45, encode(2, 16, 16), ""),   input(0x19, encode(0, 300, 9), wideSkins),
      input(0x03, encode(0, 260, 4), ""),   input(0x0D, encode(0, 4, 270), ""),
  };
  for (size_t i = 0; i < seeds.size(); ++i)
    writeFile(folder + "/seed" + std::to_string(i), seeds[i].data(), seeds[i].size());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzsupport::addDefaultFlags(argc, argv);
  std::string seedFolder;
  if (const char* folder = std::getenv("QMX_WRITE_SEEDS")) seedFolder = folder;
  // A private folder for the log, the settings and the files of each input.
  char tmpl[] = "/tmp/qmxfuzz.XXXXXX";
  if (!::mkdtemp(tmpl) || ::chdir(tmpl) != 0) std::abort();
  workFolder = tmpl;
  std::atexit(removeWorkFolder);
  ::setenv("U3_APP_DATA_PATH", tmpl, 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  RuntimeClassManager::getInstance()->finalize();
  if (!seedFolder.empty()) {
    writeSeeds(seedFolder);
    std::exit(0);
  }
  new Kez();  // no window: the recording device
  kez->fileManager->bUseWad = 0;
  fuzzsupport::forgetRecordedCalls();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t settings = data[0];
  const size_t imageLength = std::min(size - 3, size_t(data[1] | data[2] << 8));
  const uint8_t* image = data + 3;
  const uint8_t* side = image + imageLength;
  const size_t sideLength = size - 3 - imageLength;
  const int kind = std::min((settings >> 5) & 3, 2);
  const std::string name = kImageNames[kind];
  const MemoryImageFile::Format formats[3] = {MemoryImageFile::FORMAT_TGA, MemoryImageFile::FORMAT_BMP,
                                              MemoryImageFile::FORMAT_JPG};

  MemoryImageFile::Decoded decoded;
  MemoryImageFile::Failure failure;
  if (!MemoryImageFile::decode(formats[kind], image, imageLength, decoded, failure)) return 0;
  // Keep each run small: the tiles of a large mosaic cost memory, not coverage.
  if (uint64_t(decoded.width) * uint64_t(decoded.height) > 600 * 600) return 0;
  const bool withSide = settings & 0x10;
  if (withSide) {
    MemoryIniFile ini(side, uint32_t(sideLength));
    std::vector<SkinSpec> skinSpecs;
    std::string problem;
    if (!Texture::parseSideFile(ini, name + ".ini", decoded.width, decoded.height, skinSpecs, problem)) return 0;
    if (skinSpecs.size() > 64) return 0;
  }
  if (!writeFile(name, image, imageLength)) std::abort();
  std::string sideName = name + ".ini";
  if (withSide) {
    if (!writeFile(sideName, side, sideLength)) std::abort();
  } else {
    std::remove(sideName.c_str());
  }

  fuzzsupport::ForgetsRecordedCalls forgets;
  KezGraphics& g = *kez->pKezGraphics;
  g.bSimulate256x256TextureHW = settings & 1;
  g.textureBPP = (settings & 8) ? 16 : 32;
  uint32_t flags = ((settings & 2) ? TEXTURE_ALLOW_HALVING : 0) | ((settings & 4) ? TEXTURE_FORCE_ALPHA : 0);
  Texture* t = new Texture(name, flags, D3DX_SF_UNKNOWN);
  for (Skin* s : t->skins) s->draw(nullptr);
  delete t;
  return 0;
}
