/*
 * Compiles stb_image and stb_image_write into this translation unit as static code and wraps them
 * in a few functions. Memory that stb_image asks for passes through a per-thread limit, which
 * loadPng sets for one picture and lifts again, so the other wrappers run without it.
 */
#include "StbCodecs.h"

#include <cstdlib>

namespace {
// stb sizes its buffers from the picture's header and chunk lengths and grows them while it
// inflates; this caps every one of them for the picture being read.
thread_local size_t g_allocationLimit = SIZE_MAX;
// The limit applies to each request, not to a running total: with a limit of 1000, two blocks of
// 1000 bytes both pass, while one of 1001 gets null and stb fails the read.
void* boundedMalloc(size_t n) { return n > g_allocationLimit ? nullptr : std::malloc(n); }
void* boundedRealloc(void* p, size_t n) { return n > g_allocationLimit ? nullptr : std::realloc(p, n); }
}  // namespace

// stb_image needs all three macros defined together, before its implementation is included.
#define STBI_MALLOC(n) boundedMalloc(n)
#define STBI_REALLOC(p, n) boundedRealloc(p, n)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng::stb {

int zlibDecode(const uint8_t* in, int inLen, uint8_t* out, int outLen, bool zlibHeader) {
    const char* src = reinterpret_cast<const char*>(in);
    char* dst = reinterpret_cast<char*>(out);
    return zlibHeader ? stbi_zlib_decode_buffer(dst, outLen, src, inLen)
                      : stbi_zlib_decode_noheader_buffer(dst, outLen, src, inLen);
}

uint8_t* loadPng(const uint8_t* data, int size, int& width, int& height, size_t allocationLimit, std::string& why) {
    int channels = 0;
    g_allocationLimit = allocationLimit;
    stbi_uc* px = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    // Lifted before the result is looked at, so a failed load does not leave the limit on this
    // thread.
    g_allocationLimit = SIZE_MAX;
    if (!px) why = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
    return px;
}

bool pngInfo(const uint8_t* data, int size, int& width, int& height) {
    int channels = 0;
    return stbi_info_from_memory(data, size, &width, &height, &channels) != 0;
}

void freePixels(uint8_t* pixels) { stbi_image_free(pixels); }

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

}  // namespace eng::stb
