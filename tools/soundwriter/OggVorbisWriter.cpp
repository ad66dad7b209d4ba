/*
 * Encodes interleaved float frames into an Ogg Vorbis byte stream held in memory, using
 * libvorbis's VBR encoder. The three header packets are flushed onto their own pages first. Audio
 * then goes in as blocks of up to 1024 frames, and each analysed block's packets become pages as
 * they fill. A final zero-length write marks the end of the stream. Setup failure returns an empty
 * vector; otherwise all encoder state is cleared before the bytes are returned.
 */
#include "OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

std::vector<uint8_t> encodeOggVorbis(const std::vector<float>& interleaved, int channels, int rate, float quality,
                                     int serial, const char* encoderTag) {
  std::vector<uint8_t> out;
  // Checked first because the frame count below divides by the channel count.
  if (channels <= 0) return out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  if (encoderTag) vorbis_comment_add_tag(&vc, "ENCODER", encoderTag);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  auto writePage = [&]() {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  while (ogg_stream_flush(&os, &page)) writePage();

  // Trailing samples that do not fill a whole frame are dropped; 7 samples in stereo give 3
  // frames.
  const size_t frames = interleaved.size() / size_t(channels);
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(frames - done, 1024);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);  // marks the end of the stream
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, int(n));
      for (size_t f = 0; f < n; ++f)
        for (int c = 0; c < channels; ++c) buffer[c][f] = interleaved[(done + f) * size_t(channels) + size_t(c)];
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
    // Flushes packets still short of a full page; eos is set afterwards even if no page carried
    // the end flag, so the loop always ends.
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
