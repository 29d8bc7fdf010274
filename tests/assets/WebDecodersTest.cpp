// The web build reads every picture of the game with stb_image: each must come out pixel for pixel
// as libpng gives it natively.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace fs = std::filesystem;

TEST(WebDecoders, EveryPictureOfTheGameDecodesTheSameWithStbAsWithLibpng) {
    int pictures = 0;
    for (const auto& e : fs::recursive_directory_iterator(TUMBLEKIN_ASSET_DIR)) {
        if (!e.is_regular_file() || e.path().extension() != ".png") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto native = eng::decodePng(bytes.data(), bytes.size(), e.path().string());
        auto web = eng::detail::decodePngWithStb(bytes.data(), bytes.size(), e.path().string());
        ASSERT_TRUE(native && web) << e.path();
        EXPECT_EQ(native->width, web->width) << e.path();
        EXPECT_EQ(native->height, web->height) << e.path();
        EXPECT_TRUE(native->rgba == web->rgba) << e.path();
        ++pictures;
    }
    EXPECT_GT(pictures, 50);
    const uint8_t notPng[] = {0x89, 'P', 'N', 'G', 0, 0, 0, 0};
    EXPECT_FALSE(eng::detail::decodePngWithStb(notPng, sizeof notPng, "broken.png"));
}

namespace {
void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data, uint32_t length) {
    for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(length >> s));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(type), 4), data.data(), uInt(data.size()));
    for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(crc >> s));
}
// A PNG of w x h RGBA pixels whose one IDAT chunk holds `idat` and says it is `idatLength` long.
std::vector<uint8_t> png(uint32_t w, uint32_t h, const std::vector<uint8_t>& idat, uint32_t idatLength) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(uint8_t(v >> s));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    putChunk(out, "IHDR", ihdr, 13);
    putChunk(out, "IDAT", idat, idatLength);
    putChunk(out, "IEND", {}, 0);
    return out;
}
}  // namespace

TEST(WebDecoders, APictureWhoseHeaderLiesIsRefusedBeforeItsBuffersAreAskedFor) {
    // 16 MiB of zeros, which a true 1 x 1 picture would never unpack to.
    std::vector<uint8_t> zeros(16u << 20), bomb(compressBound(uLong(zeros.size())));
    uLongf packed = uLongf(bomb.size());
    ASSERT_EQ(compress2(bomb.data(), &packed, zeros.data(), uLong(zeros.size()), 9), Z_OK);
    bomb.resize(packed);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"an IDAT chunk that says it is 2 GB", png(64, 64, std::vector<uint8_t>(21000, 0x55), 0x7fff0000u),
         "runs past the end of the file"},
        {"a 1 x 1 picture that unpacks to 16 MiB", png(1, 1, bomb, uint32_t(bomb.size())), "outofmem"},
    };
    for (const Case& c : cases) {
        std::string log;
        eng::setLogSink([&](eng::LogLevel, const std::string& m) { log += m; });
        EXPECT_FALSE(eng::detail::decodePngWithStb(c.bytes.data(), c.bytes.size(), "liar.png")) << c.what;
        eng::setLogSink(nullptr);
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.what << ": " << log;
    }
    // The desktop's reader refuses the lying chunk too (and reads its one pixel from the other).
    EXPECT_FALSE(eng::decodePng(cases[0].bytes.data(), cases[0].bytes.size(), "liar.png"));
}
