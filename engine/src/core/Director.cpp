#include "engine/core/Director.h"

#include <cmath>

#include "engine/core/Node.h"

namespace eng {

Director& Director::instance() {
    static Director* director = new Director();  // lives for the whole process
    return *director;
}

Director::Director() {
    scheduler_.addSystem([this](double) { actions_.update(frameDt_); });
    setDesignResolution(design_.width, design_.height, policy_);
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    running_ = scene;
    running_->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    if (next_) next_->release();
    next_ = scene;
}

void Director::switchScene() {
    Scene* old = running_;
    running_ = next_;
    next_ = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
        old->release();
    }
    running_->onEnter();
}

void Director::end() {
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
    if (running_) {
        Scene* old = running_;
        running_ = nullptr;
        old->onExit();
        old->cleanup();
        old->release();
    }
    paused_ = false;
    // Objects autoreleased while tearing down may autorelease more in their destructors.
    for (int i = 0; i < 8 && AutoreleasePool::instance().size() > 0; ++i) AutoreleasePool::instance().drain();
}

void Director::drawFrame(double dt) {
    if (next_) switchScene();
    if (!paused_) {
        frameDt_ = dt;
        scheduler_.update(dt);
    }
    for (size_t i = 0; i < frameHooks_.size(); ++i) frameHooks_[i]();
    Renderer& r = renderer_ ? *renderer_ : nullRenderer_;
    r.beginFrame(getViewport());
    if (running_) running_->visit(r, Affine::identity(), 1.f);
    r.endFrame();
    ++frames_;
    AutoreleasePool::instance().drain();
}

void Director::setFrameSize(int w, int h) {
    frameW_ = std::max(1, w);
    frameH_ = std::max(1, h);
    setDesignResolution(design_.width, design_.height, policy_);
}

void Director::setDesignResolution(float width, float height, ResolutionPolicy policy) {
    design_ = Size(width, height);
    policy_ = policy;
    float sx = float(frameW_) / width, sy = float(frameH_) / height;
    scale_ = policy == ResolutionPolicy::NoBorder ? std::max(sx, sy) : std::min(sx, sy);
}

Viewport Director::getViewport() const {
    Viewport v;
    v.width = int(std::lround(design_.width * scale_));
    v.height = int(std::lround(design_.height * scale_));
    v.x = (frameW_ - v.width) / 2;
    v.y = (frameH_ - v.height) / 2;
    v.drawableWidth = frameW_;
    v.drawableHeight = frameH_;
    v.scale = scale_;
    v.designSize = design_;
    return v;
}

Rect Director::getVisibleRect() const {
    float w = std::min(design_.width, float(frameW_) / scale_);
    float h = std::min(design_.height, float(frameH_) / scale_);
    return {(design_.width - w) / 2.f, (design_.height - h) / 2.f, w, h};
}

Vec2 Director::convertToDesign(Vec2 px) const {
    float offX = (float(frameW_) - design_.width * scale_) / 2.f;
    float offY = (float(frameH_) - design_.height * scale_) / 2.f;
    return {(px.x - offX) / scale_, design_.height - (px.y - offY) / scale_};
}

void Director::purgeCachedData() {
    for (auto& purge : purgers_) purge();
}

}  // namespace eng
