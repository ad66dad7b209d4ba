#pragma once
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An Ogg Vorbis file decoded piece by piece from bytes in memory. The stream
// shares ownership of the bytes, so they live as long as it reads them.
class VorbisStream {
 public:
  VorbisStream() = default;
  ~VorbisStream();
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  // Reads the headers. Fails (with a reason) on anything but a mono or stereo
  // Vorbis file. With `loop`, reading goes on from the start at the end.
  bool open(std::shared_ptr<const std::vector<uint8_t>> bytes, bool loop, std::string& error);
  // Up to `maxFrames` frames of interleaved samples (-1..1) into `out`, which
  // holds `maxFrames` x channels() floats. Returns the frames read, 0 at the
  // end, -1 when the data is damaged beyond the decoder's repair.
  int read(float* out, int maxFrames);
  // Back to the first frame.
  bool rewind();

  uint32_t frequency() const { return rate_; }
  uint32_t channels() const { return channels_; }

 private:
  static size_t readCallback(void* ptr, size_t size, size_t count, void* source);
  static int seekCallback(void* source, ogg_int64_t offset, int whence);
  static long tellCallback(void* source);

  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  size_t position_ = 0;
  OggVorbis_File file_{};
  bool open_ = false;
  bool loop_ = false;
  uint32_t rate_ = 0, channels_ = 0;
};
