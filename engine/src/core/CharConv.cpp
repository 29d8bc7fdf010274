#include "engine/core/CharConv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng {

namespace detail {

namespace {

template <typename T>
std::from_chars_result parse(const char* first, const char* last, T& out) {
    std::from_chars_result bad{first, std::errc::invalid_argument};
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '\r' || *first == '\f' ||
        *first == '\v' || *first == '+')
        return bad;
    std::string text(first, last);
    // strtod would read "0x..." as hexadecimal; from_chars reads the "0" and stops.
    size_t digits = text[0] == '-' ? 1 : 0;
    if (text.size() > digits + 1 && text[digits] == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
        text.resize(digits + 1);
    errno = 0;
    char* end = nullptr;
    T v;
    if constexpr (sizeof(T) == sizeof(float)) v = std::strtof(text.c_str(), &end);
    else v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return bad;
    std::from_chars_result r{first + (end - text.c_str()), std::errc()};
    if (errno == ERANGE) {
        r.ec = std::errc::result_out_of_range;
        return r;
    }
    out = v;
    return r;
}

}  // namespace

std::from_chars_result fromCharsPortable(const char* first, const char* last, double& out) {
    return parse(first, last, out);
}
std::from_chars_result fromCharsPortable(const char* first, const char* last, float& out) {
    return parse(first, last, out);
}

std::to_chars_result toCharsPortable(char* first, char* last, float v) {
    char best[64] = {};
    size_t bestLen = 0;
    // The shorter of the scientific and the plain form, plain when they tie.
    auto consider = [&](const char* text) {
        size_t n = std::strlen(text);
        if (std::strtof(text, nullptr) != v && !std::isnan(v)) return;
        if (bestLen == 0 || n < bestLen || (n == bestLen && !std::strchr(text, 'e'))) {
            std::memcpy(best, text, n + 1);
            bestLen = n;
        }
    };
    char buf[64];
    if (!std::isfinite(v)) {
        consider(std::isnan(v) ? (std::signbit(v) ? "-nan" : "nan") : (v < 0 ? "-inf" : "inf"));
    } else {
        for (int p = 0; p <= 8; ++p) {
            std::snprintf(buf, sizeof buf, "%.*e", p, double(v));
            if (std::strtof(buf, nullptr) == v) {
                consider(buf);
                break;
            }
        }
        if (std::fabs(v) < 1e16f)
            for (int d = 0; d <= 45; ++d) {
                std::snprintf(buf, sizeof buf, "%.*f", d, double(v));
                if (std::strtof(buf, nullptr) == v) {
                    consider(buf);
                    break;
                }
            }
    }
    if (size_t(last - first) < bestLen) return {last, std::errc::value_too_large};
    std::memcpy(first, best, bestLen);
    return {first + bestLen, std::errc()};
}

}  // namespace detail

#ifdef __EMSCRIPTEN__
std::from_chars_result fromChars(const char* first, const char* last, double& out) {
    return detail::fromCharsPortable(first, last, out);
}
std::from_chars_result fromChars(const char* first, const char* last, float& out) {
    return detail::fromCharsPortable(first, last, out);
}
std::to_chars_result toChars(char* first, char* last, float v) { return detail::toCharsPortable(first, last, v); }
#else
std::from_chars_result fromChars(const char* first, const char* last, double& out) {
    return std::from_chars(first, last, out);
}
std::from_chars_result fromChars(const char* first, const char* last, float& out) {
    return std::from_chars(first, last, out);
}
std::to_chars_result toChars(char* first, char* last, float v) { return std::to_chars(first, last, v); }
#endif

}  // namespace eng
