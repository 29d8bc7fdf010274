#include "engine/core/Inflate.h"

#include <algorithm>
#include <array>
#include <climits>

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include "StbCodecs.h"

namespace eng {

namespace detail {

#ifndef __EMSCRIPTEN__
std::optional<std::vector<uint8_t>> inflateWithZlib(const uint8_t* data, size_t size, size_t maxSize) {
    if (size > UINT_MAX) return std::nullopt;
    z_stream z{};
    if (inflateInit2(&z, 15 + 32) != Z_OK) return std::nullopt;  // +32: zlib or gzip by the header
    std::vector<uint8_t> out;
    uint8_t buf[16384];
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
        if (out.size() > maxSize) {
            rc = Z_MEM_ERROR;
            break;
        }
        if (z.avail_in == 0 && rc == Z_OK && z.avail_out != 0) break;  // cut short
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}
#endif

namespace {

uint32_t crc32Of(const uint8_t* p, size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t adler32Of(const uint8_t* p, size_t n) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < n; ++i) {
        a = (a + p[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

// stb decodes into a buffer of fixed size and fails when it is too small (or the data broken):
// start small and grow up to the limit.
std::optional<std::vector<uint8_t>> rawOrZlib(const uint8_t* data, size_t size, size_t maxSize, bool zlibHeader) {
    if (size > size_t(INT_MAX)) return std::nullopt;
    size_t cap = std::min(maxSize, std::max<size_t>(size * 4, 4096));
    const size_t limit = std::min(maxSize, size_t(INT_MAX) - 1);
    for (;;) {
        std::vector<uint8_t> out(cap + 1);  // one spare byte tells "exactly full" from "too small"
        int n = stb::zlibDecode(data, int(size), out.data(), int(out.size()), zlibHeader);
        if (n >= 0 && size_t(n) <= cap) {
            out.resize(size_t(n));
            return out;
        }
        if (cap >= limit) return std::nullopt;
        cap = std::min(limit, cap * 4);
    }
}

}  // namespace

std::optional<std::vector<uint8_t>> inflateWithStb(const uint8_t* data, size_t size, size_t maxSize) {
    if (size >= 18 && data[0] == 0x1F && data[1] == 0x8B) {
        // gzip: a header with optional fields, raw deflate, then CRC-32 and length.
        if (data[2] != 8) return std::nullopt;
        uint8_t flags = data[3];
        size_t pos = 10;
        if (flags & 0x04) {
            if (pos + 2 > size) return std::nullopt;
            pos += 2 + (size_t(data[pos]) | size_t(data[pos + 1]) << 8);
        }
        for (uint8_t f : {uint8_t(0x08), uint8_t(0x10)}) {  // name, comment: zero-terminated
            if (!(flags & f)) continue;
            while (pos < size && data[pos] != 0) ++pos;
            ++pos;
        }
        if (flags & 0x02) pos += 2;
        if (pos + 8 > size) return std::nullopt;
        // The trailer stays in view: stb reads a few bytes ahead of where the deflate data ends.
        auto out = rawOrZlib(data + pos, size - pos, maxSize, false);
        if (!out) return std::nullopt;
        const uint8_t* tail = data + size - 8;
        if (le32(tail) != crc32Of(out->data(), out->size()) || le32(tail + 4) != uint32_t(out->size()))
            return std::nullopt;
        return out;
    }
    if (size < 6) return std::nullopt;
    auto out = rawOrZlib(data, size, maxSize, true);
    if (!out || be32(data + size - 4) != adler32Of(out->data(), out->size())) return std::nullopt;
    return out;
}

}  // namespace detail

std::optional<std::vector<uint8_t>> inflateZlibOrGzip(const uint8_t* data, size_t size, size_t maxSize) {
#ifdef __EMSCRIPTEN__
    return detail::inflateWithStb(data, size, maxSize);
#else
    return detail::inflateWithZlib(data, size, maxSize);
#endif
}

}  // namespace eng
