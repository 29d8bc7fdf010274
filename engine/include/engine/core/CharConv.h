#pragma once
// std::from_chars and std::to_chars for floating point, which the web build's C++ library does not
// have yet. Natively these are the standard ones; the web build reads with strtod under the same
// rules (no leading space or '+', no hexadecimal) and writes the shortest text that reads back
// exactly.

#include <charconv>

namespace eng {

std::from_chars_result fromChars(const char* first, const char* last, double& out);
std::from_chars_result fromChars(const char* first, const char* last, float& out);
// The shortest text that reads back as exactly `v`.
std::to_chars_result toChars(char* first, char* last, float v);

namespace detail {
// The web build's versions, built natively too so tests can hold them to the standard ones.
std::from_chars_result fromCharsPortable(const char* first, const char* last, double& out);
std::from_chars_result fromCharsPortable(const char* first, const char* last, float& out);
std::to_chars_result toCharsPortable(char* first, char* last, float v);
}  // namespace detail

}  // namespace eng
