#pragma once
// Touch dispatch. Every finger (and the mouse, as one finger) becomes a Touch in design points,
// offered to two kinds of handlers:
//
// - One-touch handlers are asked about each new touch separately, lowest priority number first;
//   among equal priorities the one registered last is asked first. A handler claims a touch by
//   returning true from `began`; it then receives that touch's moves and its end (or cancel).
//   A claim by a swallowing handler hides the touch from every handler asked after it: later
//   one-touch handlers and all set handlers. A claim without swallowing hides nothing.
// - Set handlers are asked after every one-touch handler, in the same order among themselves,
//   with the touches of each began, moved, ended and cancelled event that were not swallowed.
//
// Handlers may be added and removed at any time, also from inside a callback: a removed handler
// is never called again, not even by the event under way; one added during an event first hears
// the next event. A handler whose owner is destroyed is removed with it. Delivery does not look
// at the director's pause: a paused game still takes touches (its menus must work).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace eng {

struct Touch {
    int id = 0;             // the mouse is 0, fingers count from 1
    Vec2 location;          // design points, origin bottom-left
    Vec2 previousLocation;  // where the last event left it
    Vec2 startLocation;     // where it began
};

using TouchSet = std::vector<Touch>;

struct OneTouchCallbacks {
    std::function<bool(const Touch&)> began;  // true claims the touch
    std::function<void(const Touch&)> moved;
    std::function<void(const Touch&)> ended;
    std::function<void(const Touch&)> cancelled;
};

struct TouchSetCallbacks {
    std::function<void(const TouchSet&)> began;
    std::function<void(const TouchSet&)> moved;
    std::function<void(const TouchSet&)> ended;
    std::function<void(const TouchSet&)> cancelled;
};

// One point of a raw input event, already in design points.
struct TouchPoint {
    int id = 0;
    Vec2 location;
};

class TouchDispatcher {
public:
    using HandlerId = uint64_t;  // 0 is never a handler

    static TouchDispatcher& instance();

    HandlerId addOneTouchHandler(Ref* owner, int priority, bool swallows, OneTouchCallbacks callbacks);
    HandlerId addTouchSetHandler(Ref* owner, int priority, TouchSetCallbacks callbacks);
    void removeHandler(HandlerId id);
    void removeHandlers(Ref* owner);
    void removeAllHandlers();
    bool hasHandler(HandlerId id) const;
    size_t handlerCount() const { return handlers_.size(); }

    // Raw events from the platform (or from tests and replays).
    void touchesBegan(std::span<const TouchPoint> points);
    void touchesMoved(std::span<const TouchPoint> points);
    void touchesEnded(std::span<const TouchPoint> points);
    void touchesCancelled(std::span<const TouchPoint> points);
    void touchBegan(int id, Vec2 p) {
        TouchPoint t{id, p};
        touchesBegan({&t, 1});
    }
    void touchMoved(int id, Vec2 p) {
        TouchPoint t{id, p};
        touchesMoved({&t, 1});
    }
    void touchEnded(int id, Vec2 p) {
        TouchPoint t{id, p};
        touchesEnded({&t, 1});
    }
    void touchCancelled(int id) {
        TouchPoint t{id, {}};
        touchesCancelled({&t, 1});
    }
    // Cancels every touch that is down (focus lost, scene torn down in tests).
    void cancelAllTouches();

    // Sees every raw event before it is dispatched (the replay recorder).
    enum class RawPhase { Began, Moved, Ended, Cancelled };
    using RawObserver = std::function<void(RawPhase, const TouchPoint&)>;
    void setRawObserver(RawObserver observer) { rawObserver_ = std::move(observer); }

    size_t activeTouchCount() const { return active_.size(); }
    const Touch* findTouch(int id) const;

private:
    friend void forgetInputOwner(Ref* owner);
    struct Handler {
        HandlerId id;
        Ref* owner;
        int priority;
        bool oneTouch;
        bool swallows;
        OneTouchCallbacks one;
        TouchSetCallbacks set;
        bool removed = false;
    };
    using HandlerPtr = std::shared_ptr<Handler>;
    struct Active {
        Touch touch;
        std::vector<HandlerId> claimedBy;
        bool swallowed = false;
    };
    enum class Phase { Moved, Ended, Cancelled };

    HandlerId add(HandlerPtr h);
    void forgetOwner(Ref* owner);
    void followUp(std::span<const TouchPoint> points, Phase phase);

    void observe(RawPhase phase, std::span<const TouchPoint> points) {
        if (rawObserver_)
            for (const TouchPoint& p : points) rawObserver_(phase, p);
    }

    RawObserver rawObserver_;
    std::vector<HandlerPtr> handlers_;  // in asking order
    std::map<int, Active> active_;
    HandlerId nextId_ = 1;
};

}  // namespace eng
