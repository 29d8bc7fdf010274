// synth: builds one sound file of the game from its source text.
//   synth effect art/sound/coin1.sfx build/assets/Mfx/coin1.ogg
//   synth music  art/music/game1.score build/assets/Mfx/game1.ogg
// Prints the length and peak of what it wrote; on a bad source it says where and leaves the old file.
#include <cmath>
#include <cstdio>
#include <string>

#include "Dsp.h"
#include "OggWriter.h"
#include "Sound.h"

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "effect" && std::string(argv[1]) != "music")) {
        std::fprintf(stderr, "usage: synth effect|music SOURCE OUT.ogg\n");
        return 2;
    }
    const bool music = std::string(argv[1]) == "music";
    synth::Rendered sound;
    std::string error;
    bool ok = music ? synth::renderScore(argv[2], sound, error) : synth::renderEffect(argv[2], sound, error);
    std::string title = argv[2];
    title = title.substr(title.find_last_of('/') + 1);
    title = title.substr(0, title.find('.'));
    if (ok) ok = synth::writeOgg(argv[3], sound.samples, sound.channels, music ? 0.4f : 0.5f, title, error);
    if (!ok) {
        std::fprintf(stderr, "synth: %s\n", error.c_str());
        return 1;
    }
    float peak = 0;
    for (float s : sound.samples) peak = std::fmax(peak, std::fabs(s));
    std::printf("synth: %s %.3f s, peak %.1f dBFS\n", argv[3],
                double(sound.samples.size()) / sound.channels / synth::kSampleRate, 20.0 * std::log10(peak));
    return 0;
}
