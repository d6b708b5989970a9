// A point or direction in three dimensions. The layout is exactly three doubles (x, y, z) so that
// arrays of vectors can be handed to OpenGL and copied byte-wise; keep it free of any other data,
// base classes or virtual functions.
//
// Everything is inline: these operations run for every vertex of every frame.
#pragma once

#include <cmath>
#include <type_traits>

// Divisors smaller in magnitude than this are treated as 1, so that a division by a (near) zero
// quantity leaves the vector as it is instead of producing huge or non-finite components.
constexpr double DIVISOR_EPSILON = 1e-7;

class CVector3
{
public:
    double x;
    double y;
    double z;

    constexpr CVector3() : x(0.0), y(0.0), z(0.0) {}
    constexpr CVector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    constexpr CVector3& Set(double x_, double y_, double z_)
    {
        x = x_;
        y = y_;
        z = z_;
        return *this;
    }

    constexpr CVector3 operator+(const CVector3& v) const
    {
        return CVector3(x + v.x, y + v.y, z + v.z);
    }
    constexpr CVector3 operator-(const CVector3& v) const
    {
        return CVector3(x - v.x, y - v.y, z - v.z);
    }

    constexpr CVector3 Cross(const CVector3& v) const
    {
        return CVector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }

    constexpr CVector3 operator*(const double& s) const { return CVector3(s * x, s * y, s * z); }

    // Multiplies by the reciprocal rather than dividing each component; results are rounded
    // accordingly (for instance (3, 0, 0) / 10 gives x = 3 * 0.1, not 0.3). A divisor with
    // magnitude below DIVISOR_EPSILON leaves the vector unchanged; exactly DIVISOR_EPSILON divides.
    constexpr CVector3 operator/(const double& s) const
    {
        const bool tooSmall = -DIVISOR_EPSILON < s && s < DIVISOR_EPSILON;
        const double f = tooSmall ? 1.0 : 1.0 / s;
        return CVector3(f * x, f * y, f * z);
    }

    // Unit vector in the same direction. There is no guard: callers never normalize a zero
    // vector, and if they did the result would be non-finite.
    CVector3 Normalized() const
    {
        const double f = 1.0 / Length();
        return CVector3(f * x, f * y, f * z);
    }

    double Length() const { return std::sqrt(x * x + y * y + z * z); }
};

static_assert(sizeof(CVector3) == 3 * sizeof(double), "CVector3 must be exactly three doubles");
static_assert(std::is_standard_layout<CVector3>::value, "CVector3 must be standard layout");
static_assert(std::is_trivially_copyable<CVector3>::value, "CVector3 must be trivially copyable");
