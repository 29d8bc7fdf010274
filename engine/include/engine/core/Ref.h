#pragma once
// Intrusive reference counting. A new object starts with one reference held by its creator;
// `create` functions hand it to the autorelease pool, which drops that reference at the end of
// the frame unless someone (usually a parent node) retained it meanwhile.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

class Ref;
// Drops every input handler an owner registered (defined by the input module).
void forgetInputOwner(Ref* owner);

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refs_; }
    void release();
    Ref* autorelease();
    uint32_t getReferenceCount() const { return refs_; }

private:
    friend class NotificationCenter;
    friend class TouchDispatcher;
    friend class InputEvents;
    uint32_t refs_ = 1;
    bool observing_ = false;   // set once it has been registered on the message bus
    bool inputOwner_ = false;  // set once it owns a touch, key or gamepad handler
};

class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* obj) { pending_.push_back(obj); }
    // Releases every pending object once; objects autoreleased while draining wait for the next drain.
    void drain();
    bool contains(const Ref* obj) const;
    size_t size() const { return pending_.size(); }

private:
    std::vector<Ref*> pending_;
    std::vector<Ref*> draining_;
};

// Builds a T, runs its init with the given arguments and hands it to the pool; nullptr when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* obj = new T();
    if (!obj->init(std::forward<Args>(args)...)) {
        delete obj;
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

// Owning smart pointer for Ref objects: retains on copy-in, releases on drop.
template <class T>
class RefPtr {
public:
    // Takes over the reference a new object starts with (one made with `new`, not handed to the
    // pool), so that the pointer is its only owner.
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }

    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

}  // namespace eng
