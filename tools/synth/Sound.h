#pragma once
// Effect recipes (art/sound/*.sfx) and scores (art/music/*.score) turned into samples.
// Both formats are described in art/sound/README.md and art/music/README.md.
#include <string>
#include <vector>

namespace synth {

struct Rendered {
    std::vector<float> samples;  // interleaved
    int channels = 1;
};

// Parse errors name the file and line; on error `out` is left empty and false is returned.
bool renderEffect(const std::string& path, Rendered& out, std::string& error);
bool renderScore(const std::string& path, Rendered& out, std::string& error);

// Splits a line into words, dropping a '#' comment.
std::vector<std::string> splitWords(const std::string& line);
bool readLines(const std::string& path, std::vector<std::string>& lines, std::string& error);

// Scales to the given peak; returns the peak found before scaling (0 for silence).
float normalise(std::vector<float>& samples, float peak);

}  // namespace synth
