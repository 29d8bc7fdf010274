/*
 * Tests whether a point lies in the room bounds held by Utils, and builds animations from numbered
 * frame names, leaving out those the frame cache lacks.
 */
#include "enemies/MonsterBody.h"

#include <cstdio>
#include <vector>

#include "engine/render/SpriteFrame.h"

namespace monster {

bool inRoom(eng::Vec2 p) {
    const Utils* u = Utils::sharedUtils();
    // A point exactly on an edge counts as inside.
    return p.x >= u->roomLeft && p.x <= u->roomRight && p.y >= u->roomBottom && p.y <= u->roomTop;
}

namespace {
template <class... Args>
eng::Animation* collect(int first, int last, float delay, const char* pattern, Args... args) {
    std::vector<eng::SpriteFrame*> list;
    char name[96];
    for (int i = first; i <= last; ++i) {
        // The index fills the last placeholder: base "a", pattern "%s_%d.png" and i = 2 give
        // "a_2.png".
        std::snprintf(name, sizeof name, pattern, args..., i);
        if (eng::SpriteFrame* f = eng::SpriteFrameCache::instance().getSpriteFrameByName(name)) list.push_back(f);
    }
    return eng::Animation::create(list, delay);
}
}  // namespace

eng::Animation* frames(const char* pattern, int first, int last, float delay) {
    return collect(first, last, delay, pattern);
}

eng::Animation* frames(const std::string& base, const char* pattern, int first, int last, float delay) {
    return collect(first, last, delay, pattern, base.c_str());
}

}  // namespace monster
