// A 2D point or vector: x then y, y growing downwards in image space.
#pragma once

namespace neet {

// Two coordinates with component-wise arithmetic; the defaulted operator== compares x and then y.
template <class T>
struct CVector2 {
    // Value-initialised, so a default CVector2<double> is (0, 0).
    T x{};
    T y{};

    constexpr CVector2() = default;
    constexpr CVector2(T x_, T y_) : x(x_), y(y_) {}

    constexpr void Set(T x_, T y_) {
        x = x_;
        y = y_;
    }

    constexpr CVector2 operator+(const CVector2& o) const { return {x + o.x, y + o.y}; }
    constexpr CVector2 operator-(const CVector2& o) const { return {x - o.x, y - o.y}; }
    constexpr CVector2 operator*(T k) const { return {x * k, y * k}; }
    // Divides each component by k, so for an integer T it truncates: (7, 5) / 2 gives (3, 2).
    constexpr CVector2 operator/(T k) const { return {x / k, y / k}; }
    constexpr CVector2& operator+=(const CVector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr CVector2& operator-=(const CVector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const CVector2&) const = default;
};

}  // namespace neet
