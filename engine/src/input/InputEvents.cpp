/*
 * Keeps one list of handlers and passes back-key, key and gamepad events to those of the matching
 * kind. The raw observer sees an event first; key and gamepad events then update the last input
 * source and go through the filter, which can stop them. Delivery walks a copy of the list, so a
 * handler may add or remove handlers while it runs.
 */
#include "engine/input/InputEvents.h"

#include <algorithm>

namespace eng {

InputEvents& InputEvents::instance() {
    static InputEvents* events = new InputEvents();  // outlives every owner
    return *events;
}

InputEvents::HandlerId InputEvents::add(HandlerPtr h) {
    h->id = nextId_++;
    if (h->owner) h->owner->inputOwner_ = true;
    HandlerId id = h->id;
    handlers_.push_back(std::move(h));
    return id;
}

InputEvents::HandlerId InputEvents::addBackKeyHandler(Ref* owner, std::function<void()> fn, bool swallows) {
    // An empty function is not registered and gives id 0; calling it later would throw.
    if (!fn) return 0;
    auto h = std::make_shared<Handler>();
    h->owner = owner;
    h->kind = Kind::Back;
    h->back = std::move(fn);
    h->swallows = swallows;
    return add(std::move(h));
}

InputEvents::HandlerId InputEvents::addKeyListener(Ref* owner, std::function<void(const KeyEvent&)> fn) {
    if (!fn) return 0;
    auto h = std::make_shared<Handler>();
    h->owner = owner;
    h->kind = Kind::Key;
    h->key = std::move(fn);
    return add(std::move(h));
}

InputEvents::HandlerId InputEvents::addGamepadListener(Ref* owner, std::function<void(const GamepadEvent&)> fn) {
    if (!fn) return 0;
    auto h = std::make_shared<Handler>();
    h->owner = owner;
    h->kind = Kind::Pad;
    h->pad = std::move(fn);
    return add(std::move(h));
}

void InputEvents::removeHandler(HandlerId id) {
    auto it = std::find_if(handlers_.begin(), handlers_.end(), [id](const HandlerPtr& h) { return h->id == id; });
    if (it == handlers_.end()) return;
    (*it)->removed = true;
    // The flag is set before the erase because a delivery under way may still hold this handler in
    // its copy of the list and must skip it.
    handlers_.erase(it);
}

void InputEvents::removeHandlers(Ref* owner) {
    // Handlers may have no owner, and a null argument must not remove all of those at once.
    if (!owner) return;
    std::erase_if(handlers_, [owner](const HandlerPtr& h) {
        if (h->owner != owner) return false;
        h->removed = true;
        return true;
    });
}

void InputEvents::removeAllHandlers() {
    for (auto& h : handlers_) h->removed = true;
    handlers_.clear();
}

bool InputEvents::hasHandler(HandlerId id) const {
    return std::any_of(handlers_.begin(), handlers_.end(), [id](const HandlerPtr& h) { return h->id == id; });
}

void InputEvents::dispatchBackKey() {
    // Two null pointers tell the observer that this is the back key.
    if (rawObserver_) rawObserver_(nullptr, nullptr);
    deliverBackKey();
}

void InputEvents::deliverBackKey() {
    const std::vector<HandlerPtr> snapshot = handlers_;
    // Newest first: with A, B and C added in that order and B swallowing, C and B run and A does
    // not.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if ((*it)->kind != Kind::Back || (*it)->removed) continue;
        (*it)->back();
        if ((*it)->swallows) return;
    }
}

void InputEvents::dispatchKey(const KeyEvent& e) {
    if (rawObserver_) rawObserver_(&e, nullptr);
    // Set before the filter, so a filtered press still counts; a release changes nothing.
    if (e.pressed) lastSource_ = Source::Buttons;
    if (filter_ && filter_(&e, nullptr)) return;
    const std::vector<HandlerPtr> snapshot = handlers_;
    for (const HandlerPtr& h : snapshot)
        if (h->kind == Kind::Key && !h->removed) h->key(e);
}

void InputEvents::dispatchGamepad(const GamepadEvent& e) {
    if (rawObserver_) rawObserver_(nullptr, &e);
    // A stick must pass half its travel to count as use: 0.3 leaves the last source alone, and so
    // does exactly 0.5.
    const bool leaning = e.type == GamepadEvent::Type::Axis && (e.value > 0.5f || e.value < -0.5f);
    if (e.type == GamepadEvent::Type::ButtonDown || leaning) lastSource_ = Source::Buttons;
    if (filter_ && filter_(nullptr, &e)) return;
    // A handler added during this delivery gets its first event with the next dispatch.
    const std::vector<HandlerPtr> snapshot = handlers_;
    for (const HandlerPtr& h : snapshot)
        if (h->kind == Kind::Pad && !h->removed) h->pad(e);
}

}  // namespace eng
