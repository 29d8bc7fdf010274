#pragma once
// Writes 8-bit RGBA pictures. The output depends only on the pixels (no time stamps or text
// chunks), so the same sources always give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// `rgba` holds width * height * 4 bytes, rows from the top. False (with a message on stderr) on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace tools
