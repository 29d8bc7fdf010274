#pragma once
// A 5 x 7 pixel font for the labels of the contact sheets. Case matters: some picture names
// differ only in case.
#include <cstdint>

namespace pixelfont {
constexpr int kWidth = 5, kHeight = 7;
// Seven rows, bit 4 is the left column. Unknown characters draw as a box.
const uint8_t* glyph(char c);
}  // namespace pixelfont
