#pragma once
// XML property lists (frame lists, particle definitions): a small value tree read with the engine's XML reader.
// A broken file gives no value and a logged reason; lookups of missing keys give defaults.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Geometry.h"

namespace eng {

class PlistValue {
public:
    using Array = std::vector<PlistValue>;
    using Dict = std::map<std::string, PlistValue, std::less<>>;

    PlistValue() = default;
    explicit PlistValue(std::string s) : v_(std::move(s)) {}
    explicit PlistValue(int64_t i) : v_(i) {}
    explicit PlistValue(double d) : v_(d) {}
    explicit PlistValue(bool b) : v_(b) {}
    explicit PlistValue(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
    explicit PlistValue(Dict d) : v_(std::make_shared<Dict>(std::move(d))) {}

    bool isNull() const { return v_.index() == 0; }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isNumber() const { return std::holds_alternative<int64_t>(v_) || std::holds_alternative<double>(v_); }
    bool isDict() const { return std::holds_alternative<std::shared_ptr<Dict>>(v_); }
    bool isArray() const { return std::holds_alternative<std::shared_ptr<Array>>(v_); }

    // Numbers convert between integer and real; strings holding a number count as numbers,
    // since packers are not consistent about it.
    double asDouble(double fallback = 0.0) const;
    int64_t asInt(int64_t fallback = 0) const;
    // The number as a float, or the fallback when it is not a finite number a float can hold.
    float asFloat(float fallback = 0.f) const;
    bool asBool(bool fallback = false) const;
    std::string asString(std::string_view fallback = {}) const;
    const Dict& asDict() const;
    const Array& asArray() const;

    // Dictionary member, or a null value.
    const PlistValue& operator[](std::string_view key) const;
    bool has(std::string_view key) const;

private:
    std::variant<std::monostate, std::string, int64_t, double, bool, std::shared_ptr<Array>, std::shared_ptr<Dict>> v_;
};

// Parses the top-level value of a property list document.
std::optional<PlistValue> parsePropertyList(std::string_view xml, std::string_view nameForLog = "plist");
// Reads a property list from the asset root.
std::optional<PlistValue> readPropertyList(std::string_view assetPath);

// The "{x,y}", "{w,h}" and "{{x,y},{w,h}}" strings of frame lists. Nothing when malformed.
std::optional<Vec2> parsePointString(std::string_view s);
std::optional<Size> parseSizeString(std::string_view s);
std::optional<Rect> parseRectString(std::string_view s);

}  // namespace eng
