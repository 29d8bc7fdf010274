#include "engine/core/Ref.h"

#include <algorithm>

#include "engine/core/Notifications.h"

namespace eng {

Ref::~Ref() {
    // Nothing may keep calling an object that is gone, even in the middle of a delivery.
    if (observing_) NotificationCenter::instance().removeAllObservers(this);
    if (inputOwner_) forgetInputOwner(this);
}

void Ref::release() {
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    draining_.swap(pending_);
    for (Ref* obj : draining_) obj->release();
    draining_.clear();
}

bool AutoreleasePool::contains(const Ref* obj) const {
    return std::find(pending_.begin(), pending_.end(), obj) != pending_.end();
}

}  // namespace eng
