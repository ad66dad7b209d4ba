#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/MemoryFile.h"

// An image file read whole and decoded into 32-bit pixels, by the extension
// found in its name (case ignored, tested in this order): ".tga" (uncompressed,
// 32 bits, bottom row first), ".bmp" (24 bits) or ".jpg" (colour JPEG).
//
// Pixel buffer layout, shared by the decoders and the writers: `width` x `height`
// words 0xAARRGGBB (bytes in memory: blue, green, red, alpha), top row first,
// no padding between rows.
//
// A file the decoders cannot take (wrong kind, sizes that disagree with the bytes
// present, a size too large) is a fatal error; `decode` gives the same verdict
// without ending the process.
class MemoryImageFile : public MemoryFile {
 public:
  explicit MemoryImageFile(std::string name);
  MemoryImageFile(FileManager& files, std::string name);
  ~MemoryImageFile() override = default;

  // Replaces the image by one of half its width and height (rounded down); each
  // byte of a new pixel is the sum of the four old bytes each divided by 4.
  void halveSize();

  // ---- Writers (stable API; used by screenshots and the data tools) ----
  // Each stores a pixel buffer in the layout above. TGA: 18-byte header, 32 bits
  // with alpha, bottom row first (width and height at most 65535). BMP: 24 bits,
  // bottom row first, rows padded with '0' bytes. JPEG: baseline, RGB, `quality`
  // 0..100, alpha dropped. They return false when the sizes are not positive,
  // and with a log line giving the reason when the file cannot be created or
  // written (a file not written whole is removed). A JPEG encoder error is
  // fatal.
  static bool saveTGA(std::string name, const uint32_t* pixels, int32_t width, int32_t height);
  static bool saveBMP(std::string name, const uint32_t* pixels, int32_t width, int32_t height);
  static bool saveJPG(std::string name, int32_t quality, const uint32_t* pixels, int32_t width, int32_t height);

  // ---- Decoding without ending the process (tests, tools, fuzzing) ----
  enum Format { FORMAT_UNKNOWN, FORMAT_TGA, FORMAT_BMP, FORMAT_JPG };
  // The format that the name's extension selects.
  static Format formatOf(const std::string& name);
  struct Decoded {
    int32_t width = 0;
    int32_t height = 0;
    bool hasAlpha = false;
    std::vector<uint32_t> pixels;
  };
  // Why a decode failed, and the function that reports it.
  struct Failure {
    std::string function;
    std::string message;
  };
  static bool decode(Format format, const uint8_t* data, size_t length, Decoded& out, Failure& failure);

  // Largest image accepted: 2^22 pixels (for example 2048 x 2048), sixteen
  // times the largest picture of the game's data (512 x 512), so that a few
  // hostile bytes declaring a huge frame are refused from the header instead
  // of costing seconds of decoding.
  static constexpr uint64_t MAX_PIXELS = uint64_t(1) << 22;

  uint8_t hasAlpha = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> imageData;

 private:
  void load(const std::string& name);
  void loadTGA();
  void loadBMP();
  void loadJPG();
  void take(Format format);
};
