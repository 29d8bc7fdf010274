#pragma once
#include <string>
#include <vector>

namespace synth {

// Encodes interleaved float samples (-1..1) at 44100 Hz as Ogg Vorbis. The stream serial number is
// fixed, so the same samples always give the same file. The file is written under a temporary name
// and renamed at the end: a failed run leaves the previous file untouched.
bool writeOgg(const std::string& path, const std::vector<float>& samples, int channels, float quality,
              const std::string& title, std::string& error);

}  // namespace synth
