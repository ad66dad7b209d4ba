/*
 * Decodes TGA, BMP and JPEG bytes that MemoryFile has already read into a top-down buffer of
 * 32-bit pixels (blue in the low byte, then green, red, alpha), and writes such buffers back out
 * as files. load picks a decoder from the name's extension, and take moves the result into the
 * object's fields or reports the failure through ErrorManager::fail. Each decoder checks its
 * header fields and sizes against the bytes present before it reads any pixels, and fills a
 * Failure with a function name and message instead of throwing. The writers build the whole file
 * in memory and hand it to writeBytes.
 */
#include "engine/MemoryImageFile.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "engine/Kez.h"
#include "platform/PlatformFile.h"

namespace {

// Little-endian field access for the headers; putLE16 and putLE32 need a vector already sized past
// the offset.
uint16_t readLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t imageLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void putLE16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}
void putLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) out[at + i] = uint8_t(v >> (8 * i));
}
// Blue goes in bits 0-7, green in 8-15, red in 16-23 and alpha in 24-31, so makePixel(1,2,3,4) is
// 0x04030201.
uint32_t makePixel(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24;
}

// Fills in the failure and returns false, so a decoder can end with return fail(...).
bool fail(MemoryImageFile::Failure& failure, const char* function, std::string message) {
  failure.function = function;
  failure.message = std::move(message);
  return false;
}

// Checks a decoded size: both sides positive and the pixel count within bounds.
bool checkSize(MemoryImageFile::Failure& failure, const char* function, const char* kind, int64_t w, int64_t h) {
  // The sides arrive widened to 64 bits, so a header field that read as negative is refused here
  // instead of wrapping later.
  if (w <= 0 || h <= 0)
    return fail(failure, function, Kez::format("%s size %lldx%lld is not valid.", kind, (long long)w, (long long)h));
  // The product is taken in 64 bits, so it cannot overflow before it is compared with MAX_PIXELS.
  if (uint64_t(w) * uint64_t(h) > MemoryImageFile::MAX_PIXELS)
    return fail(failure, function, Kez::format("%s size %lldx%lld is too large.", kind, (long long)w, (long long)h));
  return true;
}

// ---- libjpeg glue: errors leave through a jump; the caller reports them ----

struct JpegError {
  // pub must stay the first member: the callbacks cast cinfo->err, which points at pub, back to
  // the whole JpegError.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  const char* function;
  char message[JMSG_LENGTH_MAX];
};

// Takes the place of libjpeg's error exit: the message is formatted into the struct and control
// jumps back to the setjmp in decodeJPG or saveJPG, which destroys the codec object and reports
// the message.
void my_error_exit(j_common_ptr cinfo) {
  JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  err->function = "my_error_exit";
  std::longjmp(err->jump, 1);
}

// Warnings (corrupt but decodable data) are not errors; keep them off stderr.
void quiet_output_message(j_common_ptr) {}

// The buffer holds the whole file from the start, so initialising and ending the source have
// nothing to do.
void kb_nothing(j_decompress_ptr) {}

boolean kb_fill_input_buffer(j_decompress_ptr cinfo) {
  // The whole file is in the buffer already: a request for more means the data
  // ended before the image did.
  JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
  std::snprintf(err->message, sizeof err->message, "%s", "Should not ever be called.");
  err->function = "kb_fill_input_buffer";
  std::longjmp(err->jump, 1);
}

void kb_skip_input_data(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  // Never move past the end; the next read then asks for more and fails.
  size_t skip = std::min(size_t(count), src->bytes_in_buffer);
  src->next_input_byte += skip;
  src->bytes_in_buffer -= skip;
}

// Expects the fixed 18-byte header with the pixels right after it, bottom row first, four bytes
// per pixel in blue, green, red, alpha order.
bool decodeTGA(const uint8_t* d, size_t n, MemoryImageFile::Decoded& out, MemoryImageFile::Failure& f) {
  const char* fn = "MemoryImageFile::loadTGA";
  if (n < 18) return fail(f, fn, Kez::format("TGA header is incomplete (%zu bytes).", n));
  if (d[2] != 2) return fail(f, fn, "TGA is compressed.");
  if (d[16] != 32) return fail(f, fn, "TGA depth is not 32 bits");
  if (d[17] & 0x20) return fail(f, fn, "TGA is flipped vertically.");
  // The 16-bit size fields are read as signed, so 0xFFFF becomes -1 and checkSize refuses it.
  int32_t w = int16_t(readLE16(d + 12)), h = int16_t(readLE16(d + 14));
  if (!checkSize(f, fn, "TGA", w, h)) return false;
  // For example, a 4x2 image needs 32 pixel bytes, so the file must hold at least 50; any bytes
  // after the pixels are ignored.
  uint64_t needed = uint64_t(w) * uint64_t(h) * 4;
  if (needed > n - 18)
    return fail(f, fn, Kez::format("TGA of %dx%d needs %llu bytes of pixels but holds %zu.", w, h,
                                   (unsigned long long)needed, n - 18));
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t(w) * size_t(h));
  for (int32_t r = 0; r < h; r++) {
    const uint8_t* src = d + 18 + size_t(r) * size_t(w) * 4;
    // File row r goes to buffer row h-1-r, which turns the bottom-up file into a top-down buffer:
    // with h=3, file row 0 lands in buffer row 2.
    uint32_t* dst = out.pixels.data() + size_t(h - 1 - r) * size_t(w);
    for (int32_t x = 0; x < w; x++, src += 4) dst[x] = makePixel(src[0], src[1], src[2], src[3]);
  }
  out.hasAlpha = true;
  return true;
}

// Reads only the pixel offset at byte 10, the width and height at 18 and 22, and the bit count at
// 28. Rows are bottom-up, and each is padded to a multiple of four bytes.
bool decodeBMP(const uint8_t* d, size_t n, MemoryImageFile::Decoded& out, MemoryImageFile::Failure& f) {
  const char* fn = "MemoryImageFile::loadBMP";
  if (n < 30) return fail(f, fn, Kez::format("BMP header is incomplete (%zu bytes).", n));
  if (readLE16(d + 28) != 24) return fail(f, fn, "Only 24-bit BMPs are supported.");
  int32_t w = int32_t(imageLE32(d + 18)), h = int32_t(imageLE32(d + 22));
  // A negative height (rows stored top-down) is refused with the other bad sizes.
  if (!checkSize(f, fn, "BMP", w, h)) return false;
  uint64_t start = imageLE32(d + 10);
  // Rounds each row up to four bytes: a width of 5 has 15 pixel bytes in a 16-byte row.
  uint64_t rowBytes = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
  // The last row's padding may be missing; its pixels may not.
  uint64_t end = start + rowBytes * uint64_t(h - 1) + uint64_t(w) * 3;
  // For example, offset 54 with a 5x2 image needs 54 + 16 + 15 = 85 bytes.
  if (end > n)
    return fail(f, fn, Kez::format("BMP of %dx%d with pixels at %llu needs %llu bytes but holds %zu.", w, h,
                                   (unsigned long long)start, (unsigned long long)end, n));
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t(w) * size_t(h));
  for (int32_t r = 0; r < h; r++) {
    const uint8_t* src = d + start + size_t(r) * rowBytes;
    uint32_t* dst = out.pixels.data() + size_t(h - 1 - r) * size_t(w);
    // BMP stores blue, green, red, which is already makePixel's argument order; alpha is set to
    // 255.
    for (int32_t x = 0; x < w; x++, src += 3) dst[x] = makePixel(src[0], src[1], src[2], 255);
  }
  out.hasAlpha = false;
  return true;
}

bool decodeJPG(const uint8_t* d, size_t n, MemoryImageFile::Decoded& out, MemoryImageFile::Failure& f) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = my_error_exit;
  err.pub.output_message = quiet_output_message;
  err.function = "";
  err.message[0] = 0;
  // Every libjpeg error after this point, including a read past the buffer, comes back here with
  // setjmp returning 1. The decompressor is destroyed, any partial rows are dropped, and the text
  // from my_error_exit is reported.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    out.pixels.clear();
    return fail(f, err.function, err.message);
  }
  jpeg_create_decompress(&cinfo);
  // libjpeg keeps whole-image buffers for progressive files; bound them.
  cinfo.mem->max_memory_to_use = 64L << 20;

  // The source reads straight from the caller's bytes and lives on this frame, so every exit path
  // below destroys cinfo before returning.
  jpeg_source_mgr src;
  std::memset(&src, 0, sizeof src);
  src.next_input_byte = d;
  src.bytes_in_buffer = n;
  src.init_source = kb_nothing;
  src.fill_input_buffer = kb_fill_input_buffer;
  src.skip_input_data = kb_skip_input_data;
  src.resync_to_restart = jpeg_resync_to_restart;
  src.term_source = kb_nothing;
  cinfo.src = &src;

  // With TRUE, a stream that holds no image is an error routed through my_error_exit, not a return
  // code left unchecked.
  jpeg_read_header(&cinfo, TRUE);
  const char* fn = "MemoryImageFile::loadJPG";
  // The header's size is checked before start_decompress, so an oversized image is refused before
  // any decoding starts.
  if (!checkSize(f, fn, "JPEG", cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  int components = cinfo.output_components;
  // Only three-component output is taken: one component (grayscale) is reported as not
  // implemented, and any other count is reported with its number.
  if (components != 3) {
    jpeg_destroy_decompress(&cinfo);
    if (components == 1) return fail(f, fn, "Not implemented.");
    return fail(f, fn, Kez::format("JPEG with %d colour components is not supported.", components));
  }
  size_t w = cinfo.output_width, h = cinfo.output_height;
  out.width = int32_t(w);
  out.height = int32_t(h);
  // Rows are added as they are decoded, so data that ends early never costs the
  // whole image's memory being written.
  out.pixels.reserve(w * h);
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              JDIMENSION(w * 3), 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    jpeg_read_scanlines(&cinfo, row, 1);
    // output_scanline has already moved past the row just read, so the buffer grows to that many
    // rows and the row goes at output_scanline - 1.
    out.pixels.resize(size_t(cinfo.output_scanline) * w);
    uint32_t* dst = out.pixels.data() + size_t(cinfo.output_scanline - 1) * w;
    const JSAMPLE* s = row[0];
    // The row comes out red, green, blue, so the bytes are passed in reverse to fit makePixel's
    // blue-first order.
    for (size_t x = 0; x < w; x++, s += 3) dst[x] = makePixel(s[2], s[1], s[0], 255);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  out.hasAlpha = false;
  return true;
}

// Writes a picture file for the writer `method`, which a failure is logged
// under; a file not written whole is removed by the file layer.
bool writeBytes(const char* method, const std::string& name, const std::vector<uint8_t>& bytes) {
  // Logs only when an engine logger exists, and always returns false, so each failure path can
  // return its result directly.
  auto fail = [&](const char* what, const std::string& reason) {
    if (Logger* log = kezLogger()) log->log("%s(): Could not %s '%s': %s", method, what, name.c_str(), reason.c_str());
    return false;
  };
  PlatformFile file;
  if (!file.open(name, PlatformFile::WRITE)) return fail("create", file.errorText());
  bool ok = file.write(bytes.data(), bytes.size());
  // finish is evaluated before ok, so it runs even after a failed write; either failure makes the
  // result false.
  ok = file.finish() && ok;
  return ok || fail("write", file.errorText());
}

}  // namespace

// The MemoryFile base reads the raw bytes first, so pData and size are set before load decodes
// them.
MemoryImageFile::MemoryImageFile(std::string name) : MemoryFile(name) { load(name); }

MemoryImageFile::MemoryImageFile(FileManager& files, std::string name) : MemoryFile(files, name) { load(name); }

// Finds the extension anywhere in the lowered name, trying .tga, then .bmp, then .jpg:
// "Sky.BMP.tga" is TGA and "photo.jpeg" is unknown.
MemoryImageFile::Format MemoryImageFile::formatOf(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = char(std::tolower(uint8_t(c)));
  if (lower.find(".tga") != std::string::npos) return FORMAT_TGA;
  if (lower.find(".bmp") != std::string::npos) return FORMAT_BMP;
  if (lower.find(".jpg") != std::string::npos) return FORMAT_JPG;
  return FORMAT_UNKNOWN;
}

bool MemoryImageFile::decode(Format format, const uint8_t* data, size_t length, Decoded& out, Failure& failure) {
  // The output is reset first, so no fields from an earlier image are left in it.
  out = Decoded();
  switch (format) {
    case FORMAT_TGA: return decodeTGA(data, length, out, failure);
    case FORMAT_BMP: return decodeBMP(data, length, out, failure);
    case FORMAT_JPG: return decodeJPG(data, length, out, failure);
    default: return fail(failure, "MemoryImageFile::MemoryImageFile", "Unknown image format.");
  }
}

void MemoryImageFile::load(const std::string& name) {
  switch (formatOf(name)) {
    case FORMAT_TGA: loadTGA(); break;
    case FORMAT_BMP: loadBMP(); break;
    case FORMAT_JPG: loadJPG(); break;
    default: {
      std::string lower = name;
      for (char& c : lower) c = char(std::tolower(uint8_t(c)));
      ErrorManager::fail("MemoryImageFile::MemoryImageFile", KEZ_FILE, __LINE__,
                         Kez::format("Unknown image format (%s).", lower.c_str()));
    }
  }
}

void MemoryImageFile::loadTGA() { take(FORMAT_TGA); }
void MemoryImageFile::loadBMP() { take(FORMAT_BMP); }
void MemoryImageFile::loadJPG() { take(FORMAT_JPG); }

// Decodes the bytes MemoryFile read and moves the pixels into imageData; hasAlpha is stored as 1
// or 0.
void MemoryImageFile::take(Format format) {
  Decoded image;
  Failure failure;
  if (!decode(format, pData, size, image, failure))
    ErrorManager::fail(failure.function, KEZ_FILE, __LINE__, failure.message);
  width = image.width;
  height = image.height;
  hasAlpha = image.hasAlpha ? 1 : 0;
  imageData = std::move(image.pixels);
}

// Averages each 2x2 block channel by channel; an odd last row or column is dropped, so 5x3 becomes
// 2x1.
void MemoryImageFile::halveSize() {
  KEZ_LOG("Halving texture size (original size: %dx%d)", width, height);
  int32_t w = width / 2, h = height / 2;
  std::vector<uint32_t> halved(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; y++) {
    const uint32_t* top = imageData.data() + size_t(2 * y) * size_t(width);
    const uint32_t* bottom = top + width;
    for (int32_t x = 0; x < w; x++) {
      uint32_t p[4] = {top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]};
      uint32_t result = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        // Each of the four samples is quartered before adding, so a channel's sum stays within 8
        // bits and never carries into the next: four 255s give 4*63 = 252, and four 3s give 0.
        for (uint32_t q : p) sum += ((q >> shift) & 0xFF) >> 2;
        result |= sum << shift;
      }
      halved[size_t(y) * size_t(w) + size_t(x)] = result;
    }
  }
  width = w;
  height = h;
  imageData = std::move(halved);
}

bool MemoryImageFile::saveTGA(std::string name, const uint32_t* pixels, int32_t width, int32_t height) {
  if (!pixels || width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
  size_t w = size_t(width), h = size_t(height);
  std::vector<uint8_t> bytes(18 + w * h * 4, 0);
  // Writes the header fields decodeTGA checks: 2 at byte 2, the sizes at 12 and 14, 32 at byte 16,
  // and 8 at byte 17 with bit 0x20 clear. The other header bytes stay zero.
  bytes[2] = 2;
  putLE16(bytes, 12, uint32_t(width));
  putLE16(bytes, 14, uint32_t(height));
  bytes[16] = 32;
  bytes[17] = 8;
  uint8_t* out = bytes.data() + 18;
  // Starts from the last buffer row, the bottom-up order that decodeTGA reverses; each pixel's
  // four bytes go low byte first: blue, green, red, alpha.
  for (size_t r = h; r-- > 0;)
    for (size_t x = 0; x < w; x++) {
      uint32_t p = pixels[r * w + x];
      for (int i = 0; i < 4; i++) *out++ = uint8_t(p >> (8 * i));
    }
  return writeBytes("MemoryImageFile::saveTGA", name, bytes);
}

bool MemoryImageFile::saveBMP(std::string name, const uint32_t* pixels, int32_t width, int32_t height) {
  if (!pixels || width <= 0 || height <= 0) return false;
  size_t w = size_t(width), h = size_t(height);
  // Pads each row to four bytes: width 5 gives 15 bytes plus 1, and width 4 gives 12 plus 0.
  size_t pad = (4 - (3 * w) % 4) % 4;
  uint64_t fileSize = uint64_t(3 * w + pad) * h + 54;
  // The total must fit the 32-bit size field at offset 2.
  if (fileSize > UINT32_MAX) return false;
  std::vector<uint8_t> bytes(size_t(fileSize), 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  putLE32(bytes, 2, uint32_t(fileSize));
  // Sets the fields decodeBMP reads: pixels at 54 (a 14-byte file header plus the 40-byte info
  // header), width at 18, height at 22, one plane, 24 bits.
  putLE32(bytes, 10, 54);
  putLE32(bytes, 14, 40);
  putLE32(bytes, 18, uint32_t(width));
  putLE32(bytes, 22, uint32_t(height));
  putLE16(bytes, 26, 1);
  putLE16(bytes, 28, 24);
  uint8_t* out = bytes.data() + 54;
  // Starts from the last buffer row and writes blue, green, red for each pixel, dropping alpha.
  for (size_t r = h; r-- > 0;) {
    for (size_t x = 0; x < w; x++) {
      uint32_t p = pixels[r * w + x];
      *out++ = uint8_t(p);
      *out++ = uint8_t(p >> 8);
      *out++ = uint8_t(p >> 16);
    }
    for (size_t i = 0; i < pad; i++) *out++ = 0x30;
  }
  return writeBytes("MemoryImageFile::saveBMP", name, bytes);
}

bool MemoryImageFile::saveJPG(std::string name, int32_t quality, const uint32_t* pixels, int32_t width,
                              int32_t height) {
  if (!pixels || width <= 0 || height <= 0 || width > 65500 || height > 65500) return false;
  std::vector<JSAMPLE> row(size_t(width) * 3);
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = my_error_exit;
  err.function = "";
  err.message[0] = 0;
  // A libjpeg error jumps here; the compressor is destroyed and the message is reported through
  // ErrorManager::fail.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    ErrorManager::fail(err.function, KEZ_FILE, __LINE__, err.message);
  }
  // Encoded in memory, then written as the other formats are: a file that
  // cannot be written whole is not left behind.
  unsigned char* encoded = nullptr;
  unsigned long encodedSize = 0;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &encoded, &encodedSize);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads the colour space, so in_color_space and input_components must be set
  // before it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // One row buffer is reused for every scanline; rows go top first, each pixel unpacked to red,
  // green, blue from bits 16, 8 and 0.
  JSAMPROW rows[1] = {row.data()};
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* src = pixels + size_t(cinfo.next_scanline) * size_t(width);
    for (size_t x = 0; x < size_t(width); x++) {
      row[3 * x] = JSAMPLE(src[x] >> 16);
      row[3 * x + 1] = JSAMPLE(src[x] >> 8);
      row[3 * x + 2] = JSAMPLE(src[x]);
    }
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The encoded bytes are copied out so that the buffer jpeg_mem_dest allocated can be freed
  // before the file is written.
  std::vector<uint8_t> bytes(encoded, encoded + encodedSize);
  std::free(encoded);
  return writeBytes("MemoryImageFile::saveJPG", name, bytes);
}
