// The pieces the web build uses in place of native libraries, held to those libraries: stb's
// inflater against zlib, the portable number reading and writing against <charconv>, and the
// page's input names.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "engine/core/CharConv.h"
#include "engine/core/Inflate.h"
#include "engine/input/DomInput.h"

using namespace eng;

namespace {

// zlib (windowBits 15) or gzip (31) wrapped deflate of `in`.
std::vector<uint8_t> pack(const std::vector<uint8_t>& in, int windowBits) {
    // Zeroed allocator fields make zlib use its own memory functions.
    z_stream z{};
    // Adding 16 to windowBits asks zlib for a gzip wrapper, so 31 is the same 15-bit window as the
    // zlib form.
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialised stream. Its worst-case size lets a single deflate call
    // with Z_FINISH take the whole input, which the Z_STREAM_END check confirms.
    std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())) + 32);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

TEST(WebPort, StbInflatesZlibAndGzipAsZlibDoesAndRefusesWhatZlibRefuses) {
    std::mt19937 rng(5);
    // The sizes run from the empty stream to one well past deflate's 32 KB window, where the
    // inflater has to keep finding matches as the window slides.
    for (size_t n : {size_t(0), size_t(1), size_t(4000), size_t(300000)}) {
        std::vector<uint8_t> data(n);
        for (auto& b : data) b = uint8_t(rng() % 7);  // compressible, like tile ids
        for (int bits : {15, 31}) {
            SCOPED_TRACE("size " + std::to_string(n) + (bits == 31 ? " gzip" : " zlib"));
            std::vector<uint8_t> packed = pack(data, bits);
            // The last argument is the most bytes the output may have. Exactly n is allowed, while
            // n - 1 is refused further down.
            auto z = detail::inflateWithZlib(packed.data(), packed.size(), n);
            auto s = detail::inflateWithStb(packed.data(), packed.size(), n);
            // For n = 0 this tells a successful empty result from a refusal.
            ASSERT_TRUE(z);
            ASSERT_TRUE(s);
            EXPECT_EQ(*s, data);
            EXPECT_EQ(*z, data);
            // Size 0 is left out because n - 1 would wrap round to the largest size_t and limit
            // nothing.
            if (n > 0) {  // one byte over the limit, cut short, or a damaged checksum: refused
                EXPECT_FALSE(detail::inflateWithStb(packed.data(), packed.size(), n - 1));
                EXPECT_FALSE(detail::inflateWithZlib(packed.data(), packed.size(), n - 1));
                EXPECT_FALSE(detail::inflateWithStb(packed.data(), packed.size() / 2, n));
                EXPECT_FALSE(detail::inflateWithZlib(packed.data(), packed.size() / 2, n));
                std::vector<uint8_t> bad = packed;
                // A gzip stream ends in a 4-byte CRC and a 4-byte length, so 6 from the end falls
                // inside the CRC. A zlib stream ends in its 4-byte Adler-32, so its last byte will
                // do. The XOR is with a nonzero value and so changes the byte for certain.
                bad[bad.size() - (bits == 31 ? 6 : 1)] ^= 0x55;
                EXPECT_FALSE(detail::inflateWithStb(bad.data(), bad.size(), n));
                EXPECT_FALSE(detail::inflateWithZlib(bad.data(), bad.size(), n));
            }
        }
    }
    // A well-formed 10-byte gzip header followed by 0xff, whose low three bits announce a final
    // block of the reserved type 3. The second call ends inside the header.
    const uint8_t junk[] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(detail::inflateWithStb(junk, sizeof junk, 100));
    EXPECT_FALSE(detail::inflateWithStb(junk, 3, 100));
}

TEST(WebPort, NumbersReadAsFromCharsReadsThem) {
    const char* cases[] = {"0.2",  "-1.5e3",    "1e40", "1e-50", "1e400", "+1",    " 1", "0x10",
                           "-0x1", "inf",       "-inf", "nan",   "",      "abc",   "3.", ".5",
                           "5e",   "1.25 tail", "-",    "0",     "-0",    "2.5E+2"};
    for (const char* c : cases) {
        const char* end = c + std::strlen(c);
        // Both readers start from the same odd value, so a result that was never stored does not
        // pass for a parsed 0.
        double a = -7, b = -7;
        auto ra = std::from_chars(c, end, a);
        auto rb = detail::fromCharsPortable(c, end, b);
        EXPECT_EQ(ra.ec, rb.ec) << "double '" << c << "'";
        if (ra.ec == std::errc()) {
            EXPECT_EQ(ra.ptr, rb.ptr) << "double '" << c << "'";
            // NaN never equals itself, so two NaNs are accepted as a match separately.
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << "double '" << c << "'";
        }
        // Read again as float because the range differs: 1e40 is an ordinary double but overflows
        // a float, and 1e-50 is too small for one.
        float fa = -7, fb = -7;
        auto rfa = std::from_chars(c, end, fa);
        auto rfb = detail::fromCharsPortable(c, end, fb);
        EXPECT_EQ(rfa.ec, rfb.ec) << "float '" << c << "'";
        if (rfa.ec == std::errc()) {
            EXPECT_TRUE(fa == fb || (std::isnan(fa) && std::isnan(fb))) << "float '" << c << "'";
        }
    }
}

TEST(WebPort, FloatsAreWrittenShortAndReadBackExactly) {
    std::mt19937 rng(11);
    std::vector<float> values = {0.f,   -0.f,        0.2f,    1.f,    100.f, 0.0001f,     1e-5f,
                                 1e10f, 123456789.f, 3.4e38f, 1e-45f, -2.5f, 0.1f + 0.2f, INFINITY};
    for (int i = 0; i < 2000; ++i) {
        uint32_t bits = uint32_t(rng());
        // Random bit patterns reach every exponent, subnormals included, which random decimal
        // values would hardly do. Patterns for NaN and infinity are dropped; infinity is in the
        // fixed list instead.
        float f;
        std::memcpy(&f, &bits, 4);
        if (std::isfinite(f)) values.push_back(f);
    }
    for (float v : values) {
        char mine[64], theirs[64];
        auto rm = detail::toCharsPortable(mine, mine + sizeof mine, v);
        auto rt = std::to_chars(theirs, theirs + sizeof theirs, v);
        ASSERT_EQ(rm.ec, std::errc());
        // Neither writer ends its text with a null, so the length comes from the returned pointer.
        std::string text(mine, rm.ptr), standard(theirs, rt.ptr);
        float back = 0;
        auto rb = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(rb.ec, std::errc()) << text;
        // Compares bits, since == would let -0 come back as 0.
        EXPECT_EQ(std::memcmp(&back, &v, 4), 0) << text << " for " << standard;
        // std::to_chars writes the shortest text that reads back exactly, so the portable writer
        // may not be longer.
        EXPECT_LE(text.size(), standard.size()) << text << " for " << standard;
    }
    // No text of two characters reads back as 0.125, so the writer must report the lack of room.
    char tiny[2];
    EXPECT_EQ(detail::toCharsPortable(tiny, tiny + 2, 0.125f).ec, std::errc::value_too_large);
}

// Key codes must match whole and in case: "Keya", "KeyAB" and "F1x" are unknown, and function keys
// stop at F12.
TEST(WebPort, PageKeyNamesPadButtonsAndFingerNumbers) {
    // clang-format off
    const std::pair<const char*, Key> keys[] = {
        {"KeyA", Key::A},          {"KeyZ", Key::Z},       {"Digit0", Key::Num0},     {"Digit9", Key::Num9},
        {"F1", Key::F1},           {"F12", Key::F12},      {"F13", Key::Unknown},     {"F0", Key::Unknown},
        {"ArrowLeft", Key::Left},  {"Space", Key::Space},  {"Escape", Key::Escape},   {"NumpadEnter", Key::Enter},
        {"ControlLeft", Key::LeftCtrl}, {"AltRight", Key::RightAlt}, {"Keya", Key::Unknown}, {"KeyAB", Key::Unknown},
        {"", Key::Unknown},        {"Digit", Key::Unknown}, {"F1x", Key::Unknown},    {"MetaLeft", Key::Unknown},
    };
    // clang-format on
    for (const auto& [code, key] : keys) EXPECT_EQ(keyFromDomCode(code), key) << code;

    EXPECT_EQ(buttonFromStandardPad(0), GamepadButton::A);
    EXPECT_EQ(buttonFromStandardPad(9), GamepadButton::Start);
    EXPECT_EQ(buttonFromStandardPad(6), GamepadButton::Unknown);  // a trigger
    EXPECT_EQ(buttonFromStandardPad(15), GamepadButton::DpadRight);
    EXPECT_EQ(buttonFromStandardPad(16), GamepadButton::Guide);
    EXPECT_EQ(buttonFromStandardPad(17), GamepadButton::Unknown);
    EXPECT_EQ(buttonFromStandardPad(-1), GamepadButton::Unknown);

    TouchNumbers t;
    EXPECT_EQ(t.number(900, true), 1);
    EXPECT_EQ(t.number(17, true), 2);
    EXPECT_EQ(t.number(900, true), 1);
    // With false an unknown finger gets -1 and takes no number, which is why 43 gets 3 below and
    // not 4.
    EXPECT_EQ(t.number(5, false), -1);
    t.release(900);
    EXPECT_EQ(t.number(42, true), 1);  // the lowest free number again
    // Finger 17 still holds 2 and 42 has just taken 1, so 3 is the next one free.
    EXPECT_EQ(t.number(43, true), 3);
}
