#pragma once
// Text drawn from bitmap fonts in the BMFont text format: UTF-8, kerning, explicit line breaks,
// wrapping to a line width and left, centre or right alignment, tinted by the node colour.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

class BMFont : public Ref {
public:
    struct Glyph {
        Rect rect;  // in the page picture, top-left origin
        float xOffset = 0, yOffset = 0, xAdvance = 0;
        int page = 0;
    };

    // Reads "fonts/x.fnt" and its page pictures; nullptr (logged) when unusable.
    static BMFont* create(std::string_view fntPath);
    // Parses the text of a font; page pictures are loaded relative to `fntPath`'s folder.
    bool init(std::string_view fntPath, std::string_view text);

    const Glyph* glyph(uint32_t codePoint) const;
    float kerning(uint32_t first, uint32_t second) const;
    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    Texture* page(int i) const { return i >= 0 && size_t(i) < pages_.size() ? pages_[size_t(i)].get() : nullptr; }
    size_t pageCount() const { return pages_.size(); }
    size_t glyphCount() const { return glyphs_.size(); }

private:
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, float> kernings_;
    std::vector<RefPtr<Texture>> pages_;
    float lineHeight_ = 0, base_ = 0;
};

// Fonts by path; a scene change empties it.
class FontCache {
public:
    static FontCache& instance();
    BMFont* getFont(std::string_view fntPath);
    void removeAll() { fonts_.clear(); }
    size_t size() const { return fonts_.size(); }

private:
    FontCache();
    std::map<std::string, RefPtr<BMFont>, std::less<>> fonts_;
};

enum class TextAlignment { Left, Center, Right };

class LabelBMFont : public Node {
public:
    // lineWidth 0: no wrapping, the label is as wide as its longest line.
    static LabelBMFont* create(std::string_view text, std::string_view fntPath, float lineWidth = 0.f,
                               TextAlignment alignment = TextAlignment::Left);
    bool init(std::string_view text, std::string_view fntPath, float lineWidth, TextAlignment alignment);

    void setString(std::string_view text);
    const std::string& getString() const { return text_; }
    // The width lines wrap at; with a width the label is that wide.
    void setWidth(float lineWidth);
    float getWidth() const { return lineWidth_; }
    void setAlignment(TextAlignment a);
    TextAlignment getAlignment() const { return alignment_; }
    BMFont* getFont() const { return font_.get(); }
    size_t getLineCount() const { return lineCount_; }
    // Laid-out glyph boxes in node space, for tests and hit areas.
    struct Letter {
        Rect box;
        Rect uv;  // glyph rect in the page picture
        int page = 0;
        uint32_t codePoint = 0;
    };
    const std::vector<Letter>& getLetters() const { return letters_; }

    void draw(Renderer& renderer, const Affine& transform, float opacity) override;

private:
    void layout();

    std::string text_;
    RefPtr<BMFont> font_;
    float lineWidth_ = 0.f;
    TextAlignment alignment_ = TextAlignment::Left;
    std::vector<Letter> letters_;
    size_t lineCount_ = 0;
    std::vector<Quad> quads_;
};

// UTF-8 to code points; broken sequences become U+FFFD.
std::u32string decodeUtf8(std::string_view text);

}  // namespace eng
