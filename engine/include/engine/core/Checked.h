#pragma once
// Checked conversions and arithmetic for numbers that come from files. Every narrowing, every
// floating-point to integer conversion and every product that sizes or places something read
// from outside goes through these: an absurd value is refused by the reader, never wrapped,
// truncated or left undefined.

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <utility>

namespace eng {

// `v` as a `To` when `To` can hold it, else nothing. Floating-point values must be finite; one
// converted to an integer type loses its fraction (as a cast does) but must be in range.
template <typename To, typename From>
requires std::is_arithmetic_v<To> && std::is_arithmetic_v<From>
constexpr std::optional<To> checkedCast(From v) {
    if constexpr (std::is_same_v<To, bool> || std::is_same_v<From, bool>) {
        static_assert(std::is_same_v<To, From>, "no checked conversions to or from bool");
        return v;
    } else if constexpr (std::is_floating_point_v<From>) {
        if (!std::isfinite(v)) return std::nullopt;
        if constexpr (std::is_floating_point_v<To>) {
            if (std::fabs(v) > From(std::numeric_limits<To>::max())) return std::nullopt;
            return To(v);
        } else {
            // The bounds are powers of two, exact in every floating-point type.
            const From t = std::trunc(v);
            const From top = std::ldexp(From(1), std::numeric_limits<To>::digits);
            const From bottom = std::is_signed_v<To> ? -top : From(0);
            if (!(t >= bottom && t < top)) return std::nullopt;
            return To(t);
        }
    } else if constexpr (std::is_floating_point_v<To>) {
        return To(v);  // every integer is in range of a float, rounded
    } else {
        if (!std::in_range<To>(v)) return std::nullopt;
        return To(v);
    }
}

// `v` as a `To` when it is also within [lo, hi], else nothing.
template <typename To, typename From>
constexpr std::optional<To> checkedCast(From v, To lo, To hi) {
    auto r = checkedCast<To>(v);
    if (!r || *r < lo || *r > hi) return std::nullopt;
    return r;
}

// a * b and a + b, or nothing when the result leaves T.
template <std::integral T>
constexpr std::optional<T> checkedMul(T a, T b) {
    T r{};
    if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
    return r;
}
template <std::integral T>
constexpr std::optional<T> checkedAdd(T a, T b) {
    T r{};
    if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
    return r;
}

// a + b held within [lo, hi]: a balance that stops at its ceiling instead of wrapping.
template <std::integral T>
constexpr T saturatingAdd(T a, T b, T lo, T hi) {
    T r{};
    if (__builtin_add_overflow(a, b, &r)) r = b < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return r < lo ? lo : r > hi ? hi : r;
}

}  // namespace eng
