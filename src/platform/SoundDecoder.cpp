/*
 * Turns a whole sound file held in memory into interleaved float samples in -1..1, with the file's
 * rate and channel count. `decode` picks the reader by the leading magic bytes: RIFF…WAVE goes to
 * `decodeWav`, which walks the chunks itself, and OggS goes to `decodeVorbis`, which pulls frames
 * from a VorbisStream. Each false return goes through `fail`, so `out` is empty and `error` is
 * set.
 */
#include "platform/SoundDecoder.h"

#include <cstring>
#include <memory>

#include "platform/VorbisStream.h"

namespace SoundDecoder {

namespace {

// Builds little-endian fields byte by byte, so the result does not depend on the host's byte order
// or on alignment: bytes 10 00 00 00 give 16.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Clears `out` so a failed decode never hands back a half-filled sound, and returns false so
// callers can write `return fail(...)`.
bool fail(DecodedSound& out, std::string& error, const char* why) {
  out = DecodedSound();
  error = why;
  return false;
}

}  // namespace

bool decode(const uint8_t* data, size_t size, DecodedSound& out, std::string& error) {
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
    return decodeWav(data, size, out, error);
  if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return decodeVorbis(data, size, out, error);
  return fail(out, error, "not a WAVE or Ogg Vorbis file");
}

bool decodeWav(const uint8_t* data, size_t size, DecodedSound& out, std::string& error) {
  out = DecodedSound();
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return fail(out, error, "not a WAVE file");
  uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  bool haveFormat = false;
  size_t pos = 12;
  // Each pass needs a full 8-byte chunk header. `pos` never passes `size`, because a step that
  // would do so is refused below, so the subtraction cannot wrap.
  while (size - pos >= 8) {
    const uint8_t* chunk = data + pos;
    uint32_t chunkSize = le32(chunk + 4);
    size_t body = pos + 8;
    size_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The offsets follow the standard format block: tag at 0, channels at 2, rate at 4, block
      // align at 12 and bits at 14. Both the declared size and the bytes present must cover them.
      if (chunkSize < 16 || available < 16) return fail(out, error, "damaged format chunk");
      format = le16(data + body);
      channels = le16(data + body + 2);
      rate = le32(data + body + 4);
      blockAlign = le16(data + body + 12);
      bits = le16(data + body + 14);
      // The extensible form names the real format in its sub-format's first two bytes.
      if (format == 0xFFFE) {
        if (chunkSize < 40 || available < 40) return fail(out, error, "damaged format chunk");
        format = le16(data + body + 24);
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return fail(out, error, "data before format");
      if (channels < 1 || channels > 2) return fail(out, error, "only mono and stereo are supported");
      if (rate < 100 || rate > 384000) return fail(out, error, "unsupported sample rate");
      bool pcm = format == 1 && (bits == 8 || bits == 16);
      bool ieee = format == 3 && bits == 32;
      if (!pcm && !ieee) return fail(out, error, "unsupported sample format");
      uint32_t bytesPerSample = bits / 8;
      // Block align must equal sample bytes times channels, which keeps the sample loop inside the
      // chunk. For example, 16-bit stereo needs 4, and 1001 available bytes give 250 frames, with
      // the odd byte left over.
      if (blockAlign != bytesPerSample * channels) return fail(out, error, "damaged format chunk");
      // A data chunk that claims more than the file holds is read as far as it goes.
      size_t bytes = chunkSize < available ? chunkSize : available;
      size_t frameCount = bytes / blockAlign;
      if (frameCount == 0) return fail(out, error, "no sound data");
      if (frameCount > MAX_FRAMES) return fail(out, error, "sound too long");
      out.frequency = rate;
      out.channels = channels;
      out.bitsPerSample = bits;
      out.frames.resize(frameCount * channels);
      const uint8_t* p = data + body;
      for (size_t i = 0; i < out.frames.size(); ++i, p += bytesPerSample) {
        if (bits == 8) {
          // 8-bit samples are unsigned around 128, so 0 maps to -1 and 255 to about 0.99. 16-bit
          // samples are signed, with -32768 mapping to -1.
          out.frames[i] = (float(p[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
          out.frames[i] = float(int16_t(le16(p))) / 32768.0f;
        } else {
          uint32_t u = le32(p);
          float f;
          std::memcpy(&f, &u, 4);
          out.frames[i] = f == f ? f : 0.0f;  // a NaN would poison the whole mix
        }
      }
      return true;
    }
    // Chunks are padded to an even size.
    uint64_t next = uint64_t(body) + chunkSize + (chunkSize & 1);
    if (next > size) break;
    pos = size_t(next);
  }
  return fail(out, error, haveFormat ? "no data chunk" : "no format chunk");
}

bool decodeVorbis(const uint8_t* data, size_t size, DecodedSound& out, std::string& error) {
  out = DecodedSound();
  auto bytes = std::make_shared<std::vector<uint8_t>>(data, data + size);
  VorbisStream stream;
  if (!stream.open(bytes, false, error)) return fail(out, error, error.c_str());
  out.frequency = stream.frequency();
  out.channels = stream.channels();
  out.bitsPerSample = 16;
  // The buffer has room for 1024 frames of two interleaved channels. `read` returns frames, a
  // negative count on damage and 0 at the end.
  float buffer[2 * 1024];
  for (;;) {
    int got = stream.read(buffer, 1024);
    if (got < 0) return fail(out, error, "damaged Vorbis data");
    if (got == 0) break;
    if (out.frameCount() + size_t(got) > MAX_FRAMES) return fail(out, error, "sound too long");
    out.frames.insert(out.frames.end(), buffer, buffer + size_t(got) * out.channels);
  }
  if (out.frames.empty()) return fail(out, error, "no sound data");
  return true;
}

}  // namespace SoundDecoder
