/*
 * Passes touches to handlers in order of priority. A beginning touch is offered to the one-touch
 * handlers until a swallowing one claims it, and the touches left unswallowed go to the touch-set
 * handlers as a group. active_ remembers each live touch with its claimants, which is how
 * followUp() routes later moves, ends and cancels. Handlers are called from a copy of the list and
 * skipped once marked removed, so callbacks may add or remove handlers while an event is under
 * way.
 */
#include "engine/input/Touch.h"

#include <algorithm>

#include "engine/input/InputEvents.h"

namespace eng {

// Handlers keep a plain pointer to their owner, so both dispatchers have to drop it when the owner
// goes away.
void forgetInputOwner(Ref* owner) {
    TouchDispatcher::instance().forgetOwner(owner);
    InputEvents::instance().forgetOwner(owner);
}

TouchDispatcher& TouchDispatcher::instance() {
    static TouchDispatcher* dispatcher = new TouchDispatcher();  // outlives every owner
    return *dispatcher;
}

// Keeps handlers_ sorted as it inserts: with priorities -1, 0 and 5 present, a new 0 becomes the
// second entry. The owner may be null.
TouchDispatcher::HandlerId TouchDispatcher::add(HandlerPtr h) {
    h->id = nextId_++;
    if (h->owner) h->owner->inputOwner_ = true;
    // Lower numbers first; a newcomer goes before the handlers of its own priority.
    auto pos = std::find_if(handlers_.begin(), handlers_.end(),
                            [&](const HandlerPtr& o) { return o->priority >= h->priority; });
    // Taken before the move below, which leaves h empty.
    HandlerId id = h->id;
    handlers_.insert(pos, std::move(h));
    return id;
}

TouchDispatcher::HandlerId TouchDispatcher::addOneTouchHandler(Ref* owner, int priority, bool swallows,
                                                               OneTouchCallbacks callbacks) {
    auto h = std::make_shared<Handler>();
    h->owner = owner;
    h->priority = priority;
    h->oneTouch = true;
    h->swallows = swallows;
    h->one = std::move(callbacks);
    return add(std::move(h));
}

TouchDispatcher::HandlerId TouchDispatcher::addTouchSetHandler(Ref* owner, int priority, TouchSetCallbacks callbacks) {
    auto h = std::make_shared<Handler>();
    h->owner = owner;
    h->priority = priority;
    h->oneTouch = false;
    // Touch-set handlers never claim a touch, so they have nothing to swallow.
    h->swallows = false;
    h->set = std::move(callbacks);
    return add(std::move(h));
}

// An id that is not in the list is ignored, so removing a handler twice does no harm.
void TouchDispatcher::removeHandler(HandlerId id) {
    auto it = std::find_if(handlers_.begin(), handlers_.end(), [id](const HandlerPtr& h) { return h->id == id; });
    if (it == handlers_.end()) return;
    (*it)->removed = true;  // an event under way holds its own copy of the list
    handlers_.erase(it);
}

void TouchDispatcher::removeHandlers(Ref* owner) {
    // Without this, a null owner would match the handlers that were registered without one.
    if (!owner) return;
    std::erase_if(handlers_, [owner](const HandlerPtr& h) {
        if (h->owner != owner) return false;
        h->removed = true;
        return true;
    });
}

void TouchDispatcher::forgetOwner(Ref* owner) { removeHandlers(owner); }

void TouchDispatcher::removeAllHandlers() {
    for (auto& h : handlers_) h->removed = true;
    handlers_.clear();
}

bool TouchDispatcher::hasHandler(HandlerId id) const {
    return std::any_of(handlers_.begin(), handlers_.end(), [id](const HandlerPtr& h) { return h->id == id; });
}

// The result points into active_, so it must not be kept beyond the end of the touch.
const Touch* TouchDispatcher::findTouch(int id) const {
    auto it = active_.find(id);
    return it == active_.end() ? nullptr : &it->second.touch;
}

void TouchDispatcher::touchesBegan(std::span<const TouchPoint> points) {
    observe(RawPhase::Began, points);
    if (!points.empty()) InputEvents::instance().notePointer();
    // A touch that begins again without having ended lost its end somewhere: cancel it first.
    std::vector<TouchPoint> stale;
    for (const TouchPoint& p : points)
        if (active_.count(p.id)) stale.push_back(p);
    // Runs the usual cancel, callbacks included, which also takes the old entries out of active_
    // so that the loop below can begin them afresh.
    if (!stale.empty()) touchesCancelled(stale);

    std::vector<int> ids;
    for (const TouchPoint& p : points) {
        if (active_.count(p.id)) continue;  // the same id twice in one event
        // The three locations start out equal, so the first move reports the starting point as its
        // previous location.
        active_[p.id].touch = Touch{p.id, p.location, p.location, p.location};
        ids.push_back(p.id);
    }
    if (ids.empty()) return;

    // Each new touch is offered on its own, down the list, until a swallowing handler claims it.
    const std::vector<HandlerPtr> snapshot = handlers_;
    // Say three handlers accept a touch and the second one swallows: the first and second are
    // recorded as claimants, and the third is never asked.
    for (int id : ids) {
        for (const HandlerPtr& h : snapshot) {
            if (!h->oneTouch || h->removed) continue;
            auto it = active_.find(id);
            if (it == active_.end() || it->second.swallowed) break;
            Touch copy = it->second.touch;  // the callback may end or cancel touches
            if (!h->one.began || !h->one.began(copy)) continue;
            // Looked up again because the callback may have ended the touch, which would leave the
            // old iterator dangling.
            it = active_.find(id);
            if (it == active_.end()) break;
            it->second.claimedBy.push_back(h->id);
            if (h->swallows) it->second.swallowed = true;
        }
    }

    // A touch that was claimed but not swallowed still counts as free. Those ended by a callback
    // in the meantime are no longer in active_ and drop out.
    TouchSet free;
    for (int id : ids) {
        auto it = active_.find(id);
        if (it != active_.end() && !it->second.swallowed) free.push_back(it->second.touch);
    }
    if (free.empty()) return;
    for (const HandlerPtr& h : snapshot)
        if (!h->oneTouch && !h->removed && h->set.began) h->set.began(free);
}

void TouchDispatcher::touchesMoved(std::span<const TouchPoint> points) {
    observe(RawPhase::Moved, points);
    followUp(points, Phase::Moved);
}
void TouchDispatcher::touchesEnded(std::span<const TouchPoint> points) {
    observe(RawPhase::Ended, points);
    followUp(points, Phase::Ended);
}
void TouchDispatcher::touchesCancelled(std::span<const TouchPoint> points) {
    observe(RawPhase::Cancelled, points);
    followUp(points, Phase::Cancelled);
}

void TouchDispatcher::cancelAllTouches() {
    // Collected first, since cancelling erases from active_ and must not happen while looping over
    // it.
    std::vector<TouchPoint> all;
    for (const auto& [id, a] : active_) all.push_back(TouchPoint{id, a.touch.location});
    if (!all.empty()) touchesCancelled(all);
}

// Shared by moves, ends and cancels. A one-touch handler hears only of touches it claimed at the
// start; a touch-set handler hears of the unswallowed ones, even if it registered after they
// began.
void TouchDispatcher::followUp(std::span<const TouchPoint> points, Phase phase) {
    // Take the touches out of the live table first for an end, so callbacks see a consistent state
    // and a touch beginning again with the same id from inside a callback starts afresh.
    std::vector<Active> touches;
    for (const TouchPoint& p : points) {
        auto it = active_.find(p.id);
        if (it == active_.end()) continue;  // never began, or already over
        // If one move event names an id twice, only its first point counts.
        if (std::any_of(touches.begin(), touches.end(), [&](const Active& a) { return a.touch.id == p.id; })) continue;
        Touch& t = it->second.touch;
        // A cancel keeps the last known location and ignores the point passed in.
        if (phase != Phase::Cancelled) {
            t.previousLocation = t.location;
            t.location = p.location;
        }
        // Copied with its claimants before the erase, which would make t and it invalid.
        touches.push_back(it->second);
        if (phase != Phase::Moved) active_.erase(it);
    }
    if (touches.empty()) return;

    const std::vector<HandlerPtr> snapshot = handlers_;
    for (const Active& a : touches) {
        for (const HandlerPtr& h : snapshot) {
            if (!h->oneTouch || h->removed) continue;
            if (std::find(a.claimedBy.begin(), a.claimedBy.end(), h->id) == a.claimedBy.end()) continue;
            const auto& fn = phase == Phase::Moved   ? h->one.moved
                             : phase == Phase::Ended ? h->one.ended
                                                     : h->one.cancelled;
            if (fn) fn(a.touch);
        }
    }

    TouchSet free;
    for (const Active& a : touches)
        if (!a.swallowed) free.push_back(a.touch);
    if (free.empty()) return;
    for (const HandlerPtr& h : snapshot) {
        if (h->oneTouch || h->removed) continue;
        const auto& fn = phase == Phase::Moved ? h->set.moved : phase == Phase::Ended ? h->set.ended : h->set.cancelled;
        if (fn) fn(free);
    }
}

}  // namespace eng
