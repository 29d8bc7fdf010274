#pragma once
// A picture node: a sprite frame drawn with the node's colour tint and opacity. The anchor is
// its centre by default; its content size is the frame's untrimmed size.

#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

class SpriteBatchNode;

class Sprite : public Node {
public:
    // A loose picture by asset path ("panel.png"). nullptr (logged) when it cannot be loaded.
    static Sprite* create(std::string_view file);
    static Sprite* createWithSpriteFrameName(std::string_view frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);
    // A sprite without a picture yet (draws nothing until given a frame).
    static Sprite* create() { return createAutoreleased<Sprite>(); }

    bool init() override;
    virtual bool initWithFile(std::string_view file);
    virtual bool initWithSpriteFrameName(std::string_view frameName);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithTexture(Texture* texture);

    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(std::string_view frameName);
    // The frame last set (kept even if the texture rect was changed by hand).
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    bool isFrameDisplayed(SpriteFrame* frame) const;

    Texture* getTexture() const { return texture_.get(); }
    void setTexture(Texture* texture);
    // The stored pixels (top-left origin) and the untrimmed size they belong to.
    void setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }
    void setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }

    BlendFunc getBlendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }

    void addChild(Node* child, int zOrder, int tag) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;

    // The sprite's quad in the space of `transform`, with its opacity times `parentOpacity`.
    void buildQuad(const Affine& transform, float parentOpacity, Quad& out) const;
    // The batch node that draws this sprite, if it is in one.
    SpriteBatchNode* getBatchNode() const { return batch_; }

    void draw(Renderer& renderer, const Affine& transform, float opacity) override;

protected:
    friend class SpriteBatchNode;
    void setBatchNode(SpriteBatchNode* batch);

    RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;  // of the frame, y up
    BlendFunc blend_;
    SpriteBatchNode* batch_ = nullptr;
};

// Draws all its sprites, which share its texture, in one draw call, in scene-graph order
// (z-order, then insertion; sprites' own children included).
class SpriteBatchNode : public Node {
public:
    static constexpr size_t kDefaultCapacity = 29;

    static SpriteBatchNode* create(std::string_view file, size_t capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture* texture, size_t capacity = kDefaultCapacity);
    bool init(Texture* texture, size_t capacity);
    ~SpriteBatchNode() override;

    Texture* getTexture() const { return texture_.get(); }
    BlendFunc getBlendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    size_t getCapacity() const { return quads_.capacity(); }

    // Only sprites of the batch's texture are taken; anything else is refused with a logged error.
    void addChild(Node* child, int zOrder, int tag) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;

    void visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) override;

private:
    void collect(Node* node, const Affine& parentTransform, float parentOpacity);

    RefPtr<Texture> texture_;
    BlendFunc blend_;
    std::vector<Quad> quads_;
};

}  // namespace eng
