// A 3x3 matrix of doubles stored row-major (m[row][column]), used for rotations. The layout is
// exactly nine doubles so that constant tables of matrices can be stored and copied byte-wise;
// keep it free of any other data, base classes or virtual functions.
//
// Everything is inline: the products run for every vertex of every frame.
#pragma once

#include "geometry/vector3.h"

#include <cmath>
#include <type_traits>

// Axis codes accepted by CMatrix3::SetAxisRotation.
constexpr int ROTATE_NONE = 1;
constexpr int ROTATE_X = 2;
constexpr int ROTATE_Y = 3;
constexpr int ROTATE_Z = 4;

// Degrees to radians. Pi is deliberately taken to eleven decimals rather than as M_PI, and the
// rest of the program depends on this exact factor: a quarter turn, for instance, leaves a
// residue of about -1.03e-13 in the cosine. Do not replace it with the exact value.
constexpr double DEG_TO_RAD = 3.14159265359 / 180.0;

class CMatrix3
{
public:
    double m[3][3];

    // All nine elements zero (not the identity).
    constexpr CMatrix3() : m{} {}

    // Row by row, so that constant tables can be written as
    //     const CMatrix3 TABLE[] = {{1, 0, 0,  0, 1, 0,  0, 0, 1}, ...};
    constexpr CMatrix3(double m00, double m01, double m02, double m10, double m11, double m12,
                       double m20, double m21, double m22)
        : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
    {
    }

    // Copies one entry of a table declared as `const double TABLE[][3][3]`.
    constexpr explicit CMatrix3(const double (&rows)[3][3])
        : m{{rows[0][0], rows[0][1], rows[0][2]},
            {rows[1][0], rows[1][1], rows[1][2]},
            {rows[2][0], rows[2][1], rows[2][2]}}
    {
    }

    // Rotation by `degrees` about one axis (right-handed, counter-clockwise looking down the
    // axis towards the origin). ROTATE_NONE gives the identity whatever the angle; an unknown
    // axis code gives the zero matrix.
    CMatrix3& SetAxisRotation(int axis, double degrees)
    {
        const double a = degrees * DEG_TO_RAD;
        const double cs = std::cos(a);
        const double sn = std::sin(a);
        switch (axis)
        {
        case ROTATE_NONE:
            SetRows(1, 0, 0, 0, 1, 0, 0, 0, 1);
            break;
        case ROTATE_X:
            SetRows(1, 0, 0, 0, cs, -sn, 0, sn, cs);
            break;
        case ROTATE_Y:
            SetRows(cs, 0, sn, 0, 1, 0, -sn, 0, cs);
            break;
        case ROTATE_Z:
            SetRows(cs, -sn, 0, sn, cs, 0, 0, 0, 1);
            break;
        default:
            SetRows(0, 0, 0, 0, 0, 0, 0, 0, 0);
            break;
        }
        return *this;
    }

    // Matrix product with *this as the left factor: (A * B)[r][c] = sum over k of A[r][k] B[k][c].
    constexpr CMatrix3 operator*(const CMatrix3& b) const
    {
        CMatrix3 p;
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                p.m[r][c] = m[r][0] * b.m[0][c] + m[r][1] * b.m[1][c] + m[r][2] * b.m[2][c];
            }
        }
        return p;
    }

    constexpr CVector3 operator*(const CVector3& v) const
    {
        return CVector3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                        m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                        m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
    }

private:
    constexpr void SetRows(double m00, double m01, double m02, double m10, double m11, double m12,
                           double m20, double m21, double m22)
    {
        m[0][0] = m00;
        m[0][1] = m01;
        m[0][2] = m02;
        m[1][0] = m10;
        m[1][1] = m11;
        m[1][2] = m12;
        m[2][0] = m20;
        m[2][1] = m21;
        m[2][2] = m22;
    }
};

static_assert(sizeof(CMatrix3) == 9 * sizeof(double), "CMatrix3 must be exactly nine doubles");
static_assert(std::is_standard_layout<CMatrix3>::value, "CMatrix3 must be standard layout");
static_assert(std::is_trivially_copyable<CMatrix3>::value, "CMatrix3 must be trivially copyable");

// Orientation from three angles in degrees: R = (Rz * Ry) * Rx, so a vector is turned about x
// first, then about y, then about z.
inline CMatrix3 OrientationFromAngles(double rx, double ry, double rz)
{
    CMatrix3 x;
    CMatrix3 y;
    CMatrix3 z;
    x.SetAxisRotation(ROTATE_X, rx);
    y.SetAxisRotation(ROTATE_Y, ry);
    z.SetAxisRotation(ROTATE_Z, rz);
    return (z * y) * x;
}

// The angle in degrees (0 to 180) that the rotation 'r' turns by about its axis.
inline double RotationAngleDeg(const CMatrix3& r)
{
    const double c = (r.m[0][0] + r.m[1][1] + r.m[2][2] - 1.0) / 2.0;
    return std::acos(c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c)) / DEG_TO_RAD;
}
