/*
 * Registers one handler per name with the notification center, all under this object as observer,
 * and every handler appends to the same list. The queries scan or copy that list and leave it
 * unchanged.
 */
#include "support/BusRecorder.h"

#include <algorithm>

#include "engine/core/Notifications.h"

namespace test {

// The handlers hold a plain pointer to this object, so they have to be gone before its list is.
BusRecorder::~BusRecorder() { stop(); }

void BusRecorder::observe(std::string_view name, Reaction react) {
    // The handler owns a copy of the name, since the caller's view may not outlive this call.
    eng::NotificationCenter::instance().addObserver(
        this,
        eng::NotificationCenter::Handler([this, name = std::string(name), react = std::move(react)](eng::Ref* sender) {
            posts_.push_back({name, sender, frame_});
            // Runs after the append, so a reaction that queries the recorder already finds this
            // post.
            if (react) react(sender);
        }),
        name);
}

void BusRecorder::observe(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) observe(name);
}

void BusRecorder::stop() { eng::NotificationCenter::instance().removeAllObservers(this); }

std::vector<std::string> BusRecorder::names() const {
    std::vector<std::string> out;
    out.reserve(posts_.size());
    for (const Post& p : posts_) out.push_back(p.name);
    return out;
}

std::vector<eng::Ref*> BusRecorder::senders() const {
    std::vector<eng::Ref*> out;
    out.reserve(posts_.size());
    for (const Post& p : posts_) out.push_back(p.sender);
    return out;
}

int BusRecorder::count(std::string_view name) const {
    return int(std::count_if(posts_.begin(), posts_.end(), [&](const Post& p) { return p.name == name; }));
}

int BusRecorder::count(std::string_view name, const eng::Ref* sender) const {
    // Senders match by address alone; a null sender counts the posts that came with none.
    return int(std::count_if(posts_.begin(), posts_.end(),
                             [&](const Post& p) { return p.name == name && p.sender == sender; }));
}

// Posts lie in arrival order, so for posts in frames 2 and 5 the scan stops at 2. Frames count up
// from 0, which keeps -1 distinct.
int BusRecorder::firstFrame(std::string_view name, const eng::Ref* sender) const {
    for (const Post& p : posts_)
        if (p.name == name && p.sender == sender) return p.frame;
    return -1;
}

}  // namespace test
