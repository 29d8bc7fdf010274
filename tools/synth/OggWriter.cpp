/*
 * Encodes a whole buffer of samples into one Ogg Vorbis file in a single call. The analysis state
 * cuts the samples into blocks, the bitrate step turns blocks into packets, and the stream state
 * packs packets into pages, which a small lambda writes to disk. A write error is only remembered
 * on the way and acted on once the encoder is torn down, so one place at the end chooses between
 * renaming and removing the temporary file.
 */
#include "OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>

#include "Dsp.h"

namespace synth {

bool writeOgg(const std::string& path, const std::vector<float>& samples, int channels, float quality,
              const std::string& title, std::string& error) {
    if (channels < 1 || channels > 2 || samples.empty() || samples.size() % size_t(channels) != 0) {
        error = "nothing to encode";
        return false;
    }
    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "cannot create " + temp;
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, kSampleRate, quality) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
        std::remove(temp.c_str());
        error = "the Vorbis encoder refused the settings";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x54424b4e);  // fixed serial: reproducible bytes

    bool ok = true;
    // After the first short write ok stays false and later pages are skipped, while the encoding
    // loop still runs to its end.
    auto put = [&](const ogg_page& page) {
        ok = ok && std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len) &&
             std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // The flush closes the page after the three headers, because Vorbis audio has to begin on a
    // fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) put(page);

    const size_t frames = samples.size() / size_t(channels);
    const size_t chunk = 4096;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 10000 frames go in as 4096, 4096 and 1808, then a round with n = 0 lets the encoder
        // finish.
        size_t n = std::min(chunk, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * size_t(channels) + size_t(c)];
            done += n;
        }
        vorbis_analysis_wrote(&vd, int(n));  // 0 marks the end of the stream
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    put(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page)) put(page);
            eos = true;
        }
    }
    // vi is cleared last because vd was set up from it and refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // fclose stands first so that the file is closed even when ok is already false.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace synth
