// The particle files the game names: each parses, carries the keys the particle reader uses with
// sane values and an existing picture, and the bursts end by themselves.
#include <gtest/gtest.h>
#include <png.h>
#include <pugixml.hpp>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace {

const std::string kRoot = TUMBLEKIN_ASSET_DIR;

struct Plist {
    std::map<std::string, double> numbers;  // <real>, <integer>, <true/> = 1, <false/> = 0
    std::map<std::string, std::string> strings;
};

::testing::AssertionResult load(const std::string& file, Plist& out) {
    pugi::xml_document doc;
    const std::string path = kRoot + "/" + file;
    pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (!parsed) return ::testing::AssertionFailure() << file << ": " << parsed.description();
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return ::testing::AssertionFailure() << file << ": no <plist><dict>";
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        const std::string name = key.text().as_string(), type = value.name();
        if (out.numbers.count(name) || out.strings.count(name))
            return ::testing::AssertionFailure() << file << ": key " << name << " twice";
        if (type == "real" || type == "integer") {
            char* end = nullptr;
            const std::string text = value.text().as_string();
            double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(v))
                return ::testing::AssertionFailure() << file << ": " << name << " is not a number";
            out.numbers[name] = v;
        } else if (type == "true" || type == "false") {
            out.numbers[name] = type == "true" ? 1 : 0;
        } else if (type == "string") {
            out.strings[name] = value.text().as_string();
        } else {
            return ::testing::AssertionFailure() << file << ": " << name << " has a <" << type << ">";
        }
    }
    return ::testing::AssertionSuccess();
}

// clang-format off
const char* const kRequired[] = {
    "maxParticles", "duration", "particleLifespan", "particleLifespanVariance", "angle", "angleVariance",
    "emitterType", "sourcePositionx", "sourcePositiony", "sourcePositionVariancex", "sourcePositionVariancey",
    "gravityx", "gravityy", "speed", "speedVariance", "radialAcceleration", "radialAccelVariance",
    "tangentialAcceleration", "tangentialAccelVariance", "startParticleSize", "startParticleSizeVariance",
    "finishParticleSize", "finishParticleSizeVariance", "rotationStart", "rotationStartVariance", "rotationEnd",
    "rotationEndVariance", "blendFuncSource", "blendFuncDestination"};
// clang-format on

// What the game does with each file: bursts are removed once they have finished, the rest run
// until their scene or their owner ends them.
// clang-format off
const struct { const char* file; bool burst; } kFiles[] = {
    {"Fw.plist", false},    {"Re1.plist", true},       {"Witch.plist", false},
    {"fwboom.plist", true}, {"wfe.plist", false},      {"wfe2_.plist", false},
    {"fire.plist", false},  {"fire_blue.plist", false}, {"fire_green.plist", false}};
// clang-format on

}  // namespace

TEST(Particles, EveryFileCarriesTheKeysWithSaneValuesAndItsPicture) {
    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.file);
        Plist p;
        ASSERT_TRUE(load(f.file, p));
        for (const char* key : kRequired) EXPECT_TRUE(p.numbers.count(key)) << "missing " << key;
        for (const char* edge : {"start", "finish"})
            for (const char* part : {"Red", "Green", "Blue", "Alpha"})
                for (const char* variance : {"", "Variance"}) {
                    const std::string key = std::string(edge) + "Color" + variance + part;
                    ASSERT_TRUE(p.numbers.count(key)) << "missing " << key;
                    EXPECT_TRUE(p.numbers[key] >= 0 && p.numbers[key] <= 1) << key;
                }
        EXPECT_EQ(p.numbers["emitterType"], 0);  // our files all throw particles under gravity
        EXPECT_GT(p.numbers["maxParticles"], 0);
        EXPECT_LE(p.numbers["maxParticles"], 500);
        EXPECT_GT(p.numbers["particleLifespan"], p.numbers["particleLifespanVariance"]);
        EXPECT_GT(p.numbers["startParticleSize"], 0);
        for (const char* blend : {"blendFuncSource", "blendFuncDestination"}) {
            const int v = int(p.numbers[blend]);
            EXPECT_TRUE(v == 0 || v == 1 || (v >= 0x300 && v <= 0x308)) << blend << " " << v;
        }

        // The picture: a relative path inside the root, to a PNG that is there.
        const std::string& picture = p.strings["textureFileName"];
        ASSERT_FALSE(picture.empty());
        EXPECT_NE(picture[0], '/');
        EXPECT_EQ(picture.find(".."), std::string::npos);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        EXPECT_TRUE(png_image_begin_read_from_file(&image, (kRoot + "/" + picture).c_str())) << picture;
        png_image_free(&image);
    }
}

TEST(Particles, BurstsEndByThemselvesAndEmittersRunWithoutGaps) {
    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.file);
        Plist p;
        ASSERT_TRUE(load(f.file, p));
        const double duration = p.numbers["duration"];
        const double longestLife = p.numbers["particleLifespan"] + p.numbers["particleLifespanVariance"];
        const double rate = p.numbers.count("emissionRate") ? p.numbers["emissionRate"]
                                                            : p.numbers["maxParticles"] / p.numbers["particleLifespan"];
        EXPECT_GT(rate, 0);
        if (f.burst) {
            // It stops emitting, and its last particle is gone soon after: the game removes it then.
            EXPECT_GT(duration, 0);
            EXPECT_LE(duration + longestLife, 3.0);
            EXPECT_GE(rate * duration, 20) << "a burst of too few particles";
        } else {
            EXPECT_EQ(duration, -1);
            // Emission never outruns the pool, or the flow would stutter as the pool runs dry.
            EXPECT_LE(rate * p.numbers["particleLifespan"], p.numbers["maxParticles"]);
        }
    }
}
