#pragma once
// Deflate-compressed data in a zlib or a gzip wrapper (the first bytes tell which), as map layers
// and embedded particle pictures carry it. The native build unpacks with zlib; the web build,
// which has no zlib, with stb's decoder, checking the wrapper's checksum and length itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace eng {

// The unpacked bytes, or nullopt when the data is broken, cut short, or would unpack to more than
// `maxSize` bytes.
std::optional<std::vector<uint8_t>> inflateZlibOrGzip(const uint8_t* data, size_t size, size_t maxSize);

namespace detail {
// The two implementations behind it, both built natively so tests can hold them to each other.
std::optional<std::vector<uint8_t>> inflateWithZlib(const uint8_t* data, size_t size, size_t maxSize);
std::optional<std::vector<uint8_t>> inflateWithStb(const uint8_t* data, size_t size, size_t maxSize);
}  // namespace detail

}  // namespace eng
