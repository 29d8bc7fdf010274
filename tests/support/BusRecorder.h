#pragma once
// Keeps what arrives on the message bus under the names it is told to observe: each post's name,
// the object it came with (its sender) and the frame it came in, in order of arrival. It removes
// its observations when it is destroyed.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"

namespace test {

class BusRecorder : public eng::Ref {
public:
    struct Post {
        std::string name;
        eng::Ref* sender;
        int frame;  // frame() when it arrived
    };
    using Reaction = std::function<void(eng::Ref* sender)>;

    BusRecorder() = default;
    ~BusRecorder() override;

    // Keeps every post of `name` from now on; `react`, if given, is called with the sender after
    // the post is kept. Observing a name twice has no effect.
    void observe(std::string_view name, Reaction react = {});
    void observe(std::initializer_list<std::string_view> names);
    // Removes every observation it made; what it kept stays.
    void stop();

    const std::vector<Post>& posts() const { return posts_; }
    std::vector<std::string> names() const;  // of every post, in order
    std::vector<eng::Ref*> senders() const;  // of every post, in order
    bool empty() const { return posts_.empty(); }
    size_t size() const { return posts_.size(); }
    int count(std::string_view name) const;
    int count(std::string_view name, const eng::Ref* sender) const;
    void clear() { posts_.clear(); }

    // The frame stamped on the posts that arrive, counted by the test (nextFrame() once a frame).
    int frame() const { return frame_; }
    void nextFrame() { ++frame_; }
    // The frame of the first post of `name` from `sender`, or -1.
    int firstFrame(std::string_view name, const eng::Ref* sender) const;

private:
    std::vector<Post> posts_;
    int frame_ = 0;
};

}  // namespace test
