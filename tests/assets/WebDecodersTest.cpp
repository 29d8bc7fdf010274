// The web build reads every picture of the game with stb_image: each must come out pixel for pixel
// as libpng gives it natively.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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
