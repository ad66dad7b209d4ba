#include "support/SoundFiles.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

void put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}
void put32(std::string& s, uint32_t v) {
  put16(s, uint16_t(v & 0xFFFF));
  put16(s, uint16_t(v >> 16));
}

}  // namespace

std::string makeWav16(int channels, int rate, const std::vector<float>& samples) {
  std::string s = "RIFF";
  put32(s, uint32_t(36 + samples.size() * 2));
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, uint16_t(channels));
  put32(s, uint32_t(rate));
  put32(s, uint32_t(rate * channels * 2));
  put16(s, uint16_t(channels * 2));
  put16(s, 16);
  s += "data";
  put32(s, uint32_t(samples.size() * 2));
  for (float v : samples) {
    long q = std::lround(double(v) * 32767.0);
    if (q > 32767) q = 32767;
    if (q < -32768) q = -32768;
    put16(s, uint16_t(int16_t(q)));
  }
  return s;
}

std::string makeOggVorbis(int channels, int rate, const std::vector<float>& samples) {
  std::string out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) return out;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 12345);  // fixed serial: the same input gives the same bytes
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  auto writePage = [&]() {
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
  };
  while (ogg_stream_flush(&os, &page)) writePage();

  size_t frames = samples.size() / size_t(channels);
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    size_t n = frames - done < 1024 ? frames - done : 1024;
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, int(n));
      for (size_t f = 0; f < n; ++f)
        for (int c = 0; c < channels; ++c) buffer[c][f] = samples[(done + f) * size_t(channels) + size_t(c)];
      vorbis_analysis_wrote(&vd, int(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (!eos && ogg_stream_pageout(&os, &page)) {
          writePage();
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) {
      while (ogg_stream_flush(&os, &page)) {
        writePage();
        if (ogg_page_eos(&page)) eos = true;
      }
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::vector<float> sineWave(int channels, int rate, double hz, float amplitude, int frames) {
  std::vector<float> s(size_t(frames) * size_t(channels));
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      s[size_t(f) * size_t(channels) + size_t(c)] = amplitude * float(std::sin(2.0 * M_PI * hz * f / rate));
  return s;
}
