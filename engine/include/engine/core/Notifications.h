#pragma once
// The message bus: named messages carrying an object pointer, delivered synchronously inside
// post() to the observers of that name, in registration order.
//
// Delivery works on a snapshot taken when posting begins: an observation added during the
// delivery first receives the next message, and one removed with removeObserver() during the
// delivery still receives the current one. removeAllObservers(observer) is different: it means
// the observer is going away (destructors call it), so it is never called again, not even by a
// delivery already under way. Posting allocates nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {

class NotificationCenter {
public:
    using Handler = std::function<void(Ref*)>;

    static NotificationCenter& instance();

    template <class T>
    void addObserver(T* observer, void (T::*handler)(Ref*), std::string_view name) {
        addObserver(static_cast<Ref*>(observer), Handler([observer, handler](Ref* o) { (observer->*handler)(o); }),
                    name);
    }
    template <class T>
    void addObserver(T* observer, void (T::*handler)(), std::string_view name) {
        addObserver(static_cast<Ref*>(observer), Handler([observer, handler](Ref*) { (observer->*handler)(); }), name);
    }
    // A second registration of the same observer for the same name has no effect.
    void addObserver(Ref* observer, Handler handler, std::string_view name);
    void removeObserver(Ref* observer, std::string_view name);
    void removeAllObservers(Ref* observer);
    void removeAll();

    void post(std::string_view name, Ref* object = nullptr);

    size_t observerCount(std::string_view name) const;
    bool isObserving(const Ref* observer, std::string_view name) const;

private:
    static constexpr uint64_t kNever = UINT64_MAX;
    struct Observation {
        Ref* observer;
        Handler handler;
        uint64_t addedAt;
        uint64_t removedAt = kNever;
        bool gone = false;  // observer destroyed or withdrawn entirely: never call again
        bool live() const { return removedAt == kNever && !gone; }
    };
    using List = std::vector<std::unique_ptr<Observation>>;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    void compact();

    std::unordered_map<std::string, List, Hash, std::equal_to<>> lists_;
    uint64_t clock_ = 0;
    int depth_ = 0;  // nesting of deliveries in progress
    bool needsCompact_ = false;
};

}  // namespace eng
