/*
 * Delivers named notifications to registered handlers and lets handlers add, remove or post while
 * a delivery is running. One counter, clock_, stamps additions, removals and posts, and post
 * compares the stamps to decide who is called. Removal only marks an entry; compact() erases
 * marked entries once no delivery is in progress, which depth_ tracks across nested posts.
 */
#include "engine/core/Notifications.h"

#include <algorithm>

namespace eng {

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter* center = new NotificationCenter();  // outlives every Ref
    return *center;
}

void NotificationCenter::addObserver(Ref* observer, Handler handler, std::string_view name) {
    if (!observer || !handler) return;
    auto it = lists_.find(name);
    if (it == lists_.end()) it = lists_.emplace(std::string(name), List{}).first;
    for (const auto& o : it->second)
        if (o->observer == observer && o->live()) return;
    // Tells the Ref destructor that it has to call removeAllObservers.
    observer->observing_ = true;
    it->second.push_back(std::make_unique<Observation>(Observation{observer, std::move(handler), ++clock_}));
}

void NotificationCenter::removeObserver(Ref* observer, std::string_view name) {
    auto it = lists_.find(name);
    if (it == lists_.end()) return;
    uint64_t now = ++clock_;
    for (auto& o : it->second)
        if (o->observer == observer && o->live()) o->removedAt = now;
    needsCompact_ = true;
    if (depth_ == 0) compact();
}

// Unlike removeObserver, this sets gone, which stops calls at once, even in a delivery already
// under way. The Ref destructor needs that, as the observer's memory is about to go.
void NotificationCenter::removeAllObservers(Ref* observer) {
    bool any = false;
    for (auto& [name, list] : lists_)
        for (auto& o : list)
            if (o->observer == observer && !o->gone) {
                o->gone = true;
                any = true;
            }
    if (!any) return;
    needsCompact_ = true;
    if (depth_ == 0) compact();
}

void NotificationCenter::removeAll() {
    uint64_t now = ++clock_;
    // Entries removed earlier keep their older stamp, or a running nested post would count them as
    // present again.
    for (auto& [name, list] : lists_)
        for (auto& o : list)
            if (o->removedAt == kNever) o->removedAt = now;
    needsCompact_ = true;
    if (depth_ == 0) compact();
}

void NotificationCenter::post(std::string_view name, Ref* object) {
    auto it = lists_.find(name);
    if (it == lists_.end()) return;
    List& list = it->second;  // stays put: lists are only erased by compact(), which waits for depth 0
    const uint64_t stamp = ++clock_;
    ++depth_;
    // Index loop: handlers may append to the list; entries are never moved out while depth_ > 0.
    for (size_t i = 0; i < list.size(); ++i) {
        Observation* o = list[i].get();
        // If this post has stamp 8 and a handler then removes B (9) and adds C (10), B is still
        // called and C is not. A nested post stamped 11 skips B and reaches C.
        if (o->addedAt > stamp || o->removedAt < stamp || o->gone) continue;
        o->handler(object);
    }
    if (--depth_ == 0 && needsCompact_) compact();
}

// Call only at depth 0: it destroys entries and lists that a running post still points into.
void NotificationCenter::compact() {
    needsCompact_ = false;
    for (auto it = lists_.begin(); it != lists_.end();) {
        List& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& o) { return !o->live(); }), list.end());
        it = list.empty() ? lists_.erase(it) : std::next(it);
    }
}

size_t NotificationCenter::observerCount(std::string_view name) const {
    auto it = lists_.find(name);
    if (it == lists_.end()) return 0;
    return static_cast<size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](const auto& o) { return o->live(); }));
}

bool NotificationCenter::isObserving(const Ref* observer, std::string_view name) const {
    auto it = lists_.find(name);
    if (it == lists_.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [observer](const auto& o) { return o->observer == observer && o->live(); });
}

}  // namespace eng
