#pragma once
// The few stb decoders the engine uses (stb_image's PNG and zlib readers, stb_image_write's PNG
// writer), compiled privately in one file so their names stay inside the engine.

#include <cstdint>
#include <string>

namespace eng::stb {

// Bytes written to `out`, or -1 when the data is broken or does not fit in `outLen` bytes.
int zlibDecode(const uint8_t* in, int inLen, uint8_t* out, int outLen, bool zlibHeader);

// RGBA pixels (free with freePixels) and the size, or nullptr with `why` set; no buffer of more
// than `allocationLimit` bytes is asked for on the way.
uint8_t* loadPng(const uint8_t* data, int size, int& width, int& height, size_t allocationLimit, std::string& why);
// Only the size, without decoding the pixels; false when it is not a picture stb can read.
bool pngInfo(const uint8_t* data, int size, int& width, int& height);
void freePixels(uint8_t* pixels);

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace eng::stb
