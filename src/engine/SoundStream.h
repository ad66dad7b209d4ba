#pragma once
#include <cstdint>
#include <string>

#include "engine/KezBase.h"
#include "engine/MemoryFile.h"

// A piece of music streamed from an Ogg Vorbis data file held in memory.
class SoundStream : public KezBase {
 public:
  // Reads the file (a missing file is fatal) and makes the stream with `flags`
  // (BASS_SAMPLE_LOOP loops it). A muted engine makes no stream; a file that
  // does not decode is fatal (the report names the library's error).
  SoundStream(const std::string& fileName, uint32_t flags);
  // Frees the stream (it stops) and the file.
  ~SoundStream() override;
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  bool isStopped();
  // Volume 0-1, clamped.
  void setVolume(float volume);
  // From the beginning at full volume, unless it plays already.
  void play();
  void stop();
  // Slides to silence over `time` seconds, then stops.
  void fadeOut(double time);

  MemoryFile f;
  uint32_t pStream = 0;
};
