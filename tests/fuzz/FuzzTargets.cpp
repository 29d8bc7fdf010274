// libFuzzer entry points for every reader of outside input. One binary per target, chosen at
// build time with FUZZ_TARGET; the seeds are the test fixtures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Inflate.h"
#include "engine/core/Log.h"
#include "engine/core/PropertyList.h"
#include "engine/core/Settings.h"
#include "engine/input/Replay.h"
#include "engine/layout/Layout.h"
#include "engine/render/Label.h"
#include "engine/render/Texture.h"
#include "engine/tilemap/TmxMap.h"

namespace {
// Broken input is expected by the thousand: keep the log quiet.
const bool g_quiet = [] {
    eng::setLogSink([](eng::LogLevel, const std::string&) {});
    return true;
}();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)g_quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
#if defined(FUZZ_TMX)
    auto map = eng::TmxMap::parse(text, "Tiles/45/fuzz.tmx");
    if (map) {
        for (const auto& layer : map->layers)
            for (int c = -1; c <= layer.width; ++c) (void)map->tileProperties(layer.gidAt(c, 0));
    }
#elif defined(FUZZ_PLIST)
    auto v = eng::parsePropertyList(text, "fuzz.plist");
    if (v) (void)(*v)["frames"].isDict();
#elif defined(FUZZ_BMFONT)
    eng::BMFont* font = new eng::BMFont();
    font->init("fonts/fuzz.fnt", text);
    (void)font->glyph('A');
    (void)font->kerning('A', 'V');
    font->release();
#elif defined(FUZZ_LAYOUT)
    std::string error;
    (void)eng::LayoutReader::parse(text, error);
#elif defined(FUZZ_SETTINGS)
    std::map<std::string, eng::SettingsStore::Value, std::less<> > values;
    if (eng::SettingsStore::parse(text, values)) {
        std::map<std::string, eng::SettingsStore::Value, std::less<> > again;
        // What was read writes back to the same values.
        if (!eng::SettingsStore::parse(eng::SettingsStore::serialise(values), again) || again.size() != values.size())
            __builtin_trap();
    }
#elif defined(FUZZ_REPLAY)
    std::string error;
    auto r = eng::Replay::parse(text, &error);
    if (r) {
        auto again = eng::Replay::parse(r->serialise(), &error);
        if (!again || again->events().size() != r->events().size()) __builtin_trap();
    }
#elif defined(FUZZ_PNG)
    (void)eng::decodePng(data, size, "fuzz.png");
    // The web build's readers of the same bytes: stb's PNG decoder, and its inflater, which must
    // unpack whatever zlib unpacks to the same bytes.
    (void)eng::detail::decodePngWithStb(data, size, "fuzz.png");
    auto byZlib = eng::detail::inflateWithZlib(data, size, 1u << 20);
    auto byStb = eng::detail::inflateWithStb(data, size, 1u << 20);
    if (byZlib && byStb && *byZlib != *byStb) __builtin_trap();
#else
#error "choose a FUZZ_ target"
#endif
    return 0;
}
