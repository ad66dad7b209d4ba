/*
 * Decodes an Ogg Vorbis file held in memory through vorbisfile's callback interface. The three
 * static callbacks serve reads, seeks and tells from the shared byte vector at position_, so the
 * decoder never opens a file. open must succeed before read or rewind do anything. read turns the
 * decoder's per-channel float output into interleaved, clamped frames and restarts from the first
 * frame when looping.
 */
#include "platform/VorbisStream.h"

#include <cstdio>
#include <cstring>

VorbisStream::~VorbisStream() {
  if (open_) ov_clear(&file_);
}

size_t VorbisStream::readCallback(void* ptr, size_t size, size_t count, void* source) {
  auto* s = static_cast<VorbisStream*>(source);
  if (size == 0) return 0;
  size_t remaining = s->bytes_->size() - s->position_;
  // Only whole items are copied. With 10 bytes left and size 4, n is 2 and 8 bytes are copied; at
  // the end it returns 0, which the decoder reads as end of file.
  size_t n = count < remaining / size ? count : remaining / size;
  std::memcpy(ptr, s->bytes_->data() + s->position_, n * size);
  s->position_ += n * size;
  return n;
}

int VorbisStream::seekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<VorbisStream*>(source);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(s->position_) : int64_t(s->bytes_->size());
  // Any other whence fails with -1. A target before the start or past the end also fails, so
  // position_ always stays within bytes_.
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  int64_t target = base + offset;
  if (target < 0 || target > int64_t(s->bytes_->size())) return -1;
  s->position_ = size_t(target);
  return 0;
}

long VorbisStream::tellCallback(void* source) { return long(static_cast<VorbisStream*>(source)->position_); }

bool VorbisStream::open(std::shared_ptr<const std::vector<uint8_t>> bytes, bool loop, std::string& error) {
  if (open_) ov_clear(&file_);
  open_ = false;
  bytes_ = std::move(bytes);
  position_ = 0;
  loop_ = loop;
  // There is no close callback, since the stream shares the bytes rather than owning a file.
  ov_callbacks callbacks = {readCallback, seekCallback, nullptr, tellCallback};
  if (!bytes_ || ov_open_callbacks(this, &file_, nullptr, 0, callbacks) != 0) {
    error = "not an Ogg Vorbis file";
    return false;
  }
  // Set before the format checks, so a failed check still leaves the decoder state for the
  // destructor or the next open to clear.
  open_ = true;
  vorbis_info* info = ov_info(&file_, -1);
  if (!info || info->channels < 1 || info->channels > 2) {
    error = "only mono and stereo are supported";
    return false;
  }
  if (info->rate < 100 || info->rate > 384000) {
    error = "unsupported sample rate";
    return false;
  }
  rate_ = uint32_t(info->rate);
  channels_ = uint32_t(info->channels);
  return true;
}

int VorbisStream::read(float* out, int maxFrames) {
  if (!open_ || channels_ == 0) return -1;
  int done = 0;
  bool restarted = false;
  while (done < maxFrames) {
    float** pcm = nullptr;
    int section = 0;
    long got = ov_read_float(&file_, &pcm, maxFrames - done, &section);
    if (got == OV_HOLE) continue;  // a gap the decoder skipped over
    if (got < 0) return done > 0 ? done : -1;
    if (got == 0) {
      // At the end: a looping stream starts again, unless the file gave
      // nothing since the last start (then it never will).
      if (!loop_ || restarted || ov_pcm_seek(&file_, 0) != 0) break;
      restarted = true;
      continue;
    }
    restarted = false;
    // A stream may change its channel count between chained sections; keep
    // the first section's layout.
    vorbis_info* info = ov_info(&file_, -1);
    int fileChannels = info ? info->channels : int(channels_);
    for (long f = 0; f < got; ++f)
      for (uint32_t c = 0; c < channels_; ++c) {
        // A mono section in a stereo stream feeds both outputs from channel 0, and channels beyond
        // channels_ are dropped.
        int from = int(c) < fileChannels ? int(c) : fileChannels - 1;
        float v = pcm[from][f];
        // A NaN compares unequal to itself and becomes silence; the value is then clamped to
        // -1..1.
        if (v != v) v = 0.0f;
        out[size_t(done + f) * channels_ + c] = v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v;
      }
    done += int(got);
  }
  return done;
}

bool VorbisStream::rewind() { return open_ && ov_pcm_seek(&file_, 0) == 0; }
