// Tests of the vector and matrix types: arithmetic, the guarded division, rotations about the
// three axes, product order, orientation from angles, and the memory layout the renderer and the
// constant tables rely on.
#include "geometry/matrix3.h"
#include "geometry/vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <type_traits>

namespace
{

// Rotations carry a residue of about 1e-13 from DEG_TO_RAD, so compare rotated vectors loosely.
constexpr double kRotationTolerance = 1e-12;

// EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place, so results that are
// off only by the last rounding still match, and -0.0 matches 0.0. The checks are non-fatal, so
// one call reports each component that differs. The failure is reported at a line in here, which
// is why looping tests add a SCOPED_TRACE.
void ExpectVectorEq(const CVector3& actual, const CVector3& expected)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.z, expected.z);
}

// The tolerance is absolute and applies to each component on its own, not to the distance between
// the two vectors.
void ExpectVectorNear(const CVector3& actual, const CVector3& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Exact comparison with no rounding allowance, though -0.0 still equals 0.0. Taking the table by
// reference to a 3 by 3 array keeps both dimensions in the type, so a table of another shape does
// not compile.
void ExpectMatrixEq(const CMatrix3& actual, const double (&expected)[3][3])
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(actual.m[r][c], expected[r][c]) << "element [" << r << "][" << c << "]";
        }
    }
}

// Builds a rotation in one expression so that products can be written inline. The axis code is
// passed on unchecked: an unknown one yields the zero matrix, not an error.
CMatrix3 Rotation(int axis, double degrees)
{
    CMatrix3 r;
    r.SetAxisRotation(axis, degrees);
    return r;
}

// A matrix with no zero element, to show that SetAxisRotation overwrites all nine entries.
CMatrix3 Filled()
{
    return CMatrix3(1, 2, 3, 4, 5, 6, 7, 8, 9);
}

const double kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const double kZero[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

} // namespace

// ---------------------------------------------------------------------------------------------
// Layout

TEST(GeometryLayout, VectorIsThreePackedDoubles)
{
    // The layout checks run at compile time, so breaking one stops the build instead of failing a
    // test. 24 bytes is exactly three 8-byte doubles, which leaves no room for padding or a
    // virtual table pointer.
    static_assert(sizeof(CVector3) == 24, "three doubles");
    static_assert(offsetof(CVector3, x) == 0, "x first");
    static_assert(offsetof(CVector3, y) == 8, "y second");
    static_assert(offsetof(CVector3, z) == 16, "z third");
    static_assert(std::is_standard_layout<CVector3>::value, "standard layout");
    static_assert(std::is_trivially_copyable<CVector3>::value, "trivially copyable");
    static_assert(!std::is_polymorphic<CVector3>::value, "no virtual functions");

    const CVector3 v[2] = {{1, 2, 3}, {4, 5, 6}};
    // Walks on from the first element into the second: d[3] is v[1].x and d[5] is v[1].z.
    const double* d = &v[0].x;
    EXPECT_EQ(d[3], 4.0) << "array elements must be contiguous";
    EXPECT_EQ(d[5], 6.0);
}

TEST(GeometryLayout, MatrixIsNineRowMajorDoubles)
{
    static_assert(sizeof(CMatrix3) == 72, "nine doubles");
    static_assert(offsetof(CMatrix3, m) == 0, "no leading data");
    static_assert(std::is_standard_layout<CMatrix3>::value, "standard layout");
    static_assert(std::is_trivially_copyable<CMatrix3>::value, "trivially copyable");
    static_assert(!std::is_polymorphic<CMatrix3>::value, "no virtual functions");

    const CMatrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // Element [r][c] sits at index 3 * r + c. For row 1, column 2 that is 3 * 1 + 2 = 5, which
    // holds 6; column-major storage would have 8 there.
    EXPECT_EQ(a.m[0][2], 3.0);
    EXPECT_EQ(a.m[2][0], 7.0);
    EXPECT_EQ((&a.m[0][0])[5], 6.0) << "row 1, column 2 is the sixth double";
}

// ---------------------------------------------------------------------------------------------
// Vectors

TEST(Vector3, ConstructionAndSet)
{
    const CVector3 zero;
    EXPECT_EQ(zero.x, 0.0);
    EXPECT_EQ(zero.y, 0.0);
    EXPECT_EQ(zero.z, 0.0);

    CVector3 v(1, 2, 3);
    // Set() returns the object itself, not a copy, so the addresses must match.
    CVector3& ref = v.Set(-4, 5.5, 6);
    EXPECT_EQ(&ref, &v);
    ExpectVectorEq(v, CVector3(-4, 5.5, 6));
}

TEST(Vector3, AdditionSubtractionAndScaling)
{
    const CVector3 a(1, -2, 3.5);
    const CVector3 b(4, 5, -6);

    // The operands are halves and whole numbers, so these sums and products are exact in binary.
    ExpectVectorEq(a + b, CVector3(5, 3, -2.5));
    ExpectVectorEq(a - b, CVector3(-3, -7, 9.5));
    ExpectVectorEq(b - a, CVector3(3, 7, -9.5));
    ExpectVectorEq(a * 2.0, CVector3(2, -4, 7));
    ExpectVectorEq(a * -0.5, CVector3(-0.5, 1, -1.75));
    // Here y is -2 * 0.0, which gives -0.0; the comparison treats it as zero.
    ExpectVectorEq(a * 0.0, CVector3(0, 0, 0));

    // The operands are left as they were.
    ExpectVectorEq(a, CVector3(1, -2, 3.5));
    ExpectVectorEq(b, CVector3(4, 5, -6));
}

TEST(Vector3, CrossProduct)
{
    struct Case
    {
        CVector3 a;
        CVector3 b;
        CVector3 expected;
    };
    // The first cases fix the right-handed sense: x cross y is z, and swapping the operands flips
    // the sign. For (1,2,3) x (4,5,6) the components are 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 -
    // 2*4 = -3.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}}, {{4, 5, 6}, {1, 2, 3}, {3, -6, 3}},
        {{2, 4, 6}, {1, 2, 3}, {0, 0, 0}}, // parallel vectors
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.a.x << "," << c.a.y << "," << c.a.z << ") x ("
                                        << c.b.x << "," << c.b.y << "," << c.b.z << ")");
        ExpectVectorEq(c.a.Cross(c.b), c.expected);
    }
}

TEST(Vector3, DivisionIgnoresDivisorsBelowEpsilon)
{
    struct Case
    {
        CVector3 v;
        double divisor;
        CVector3 expected;
    };
    // A divisor whose absolute value is below 1e-7 returns the vector unchanged, neither zeroed
    // nor infinite. The comparison is strict: 9.999e-8 is ignored while 1e-7 itself divides. The
    // negative cases show that the size of the divisor counts, not its sign.
    const Case cases[] = {
        {{2, 4, 6}, 0.0, {2, 4, 6}},      {{2, 4, 6}, -0.0, {2, 4, 6}},
        {{2, 4, 6}, 1e-8, {2, 4, 6}},     {{2, 4, 6}, -1e-8, {2, 4, 6}},
        {{2, 4, 6}, 9.999e-8, {2, 4, 6}}, {{2, 4, 6}, 2.0, {1, 2, 3}},
        {{2, 4, 6}, -2.0, {-1, -2, -3}},  {{2, 4, 6}, 0.5, {4, 8, 12}},
        {{1, 0, 0}, 1e-7, {1e7, 0, 0}}, // exactly the threshold divides
        {{1, 0, 0}, -1e-7, {-1e7, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "divisor " << c.divisor);
        ExpectVectorEq(c.v / c.divisor, c.expected);
    }
}

TEST(Vector3, DivisionMultipliesByTheReciprocal)
{
    // 3 / 10 rounds to 0.3, while 3 * (1 / 10) rounds to 0.30000000000000004.
    const CVector3 q = CVector3(3, 0, 0) / 10.0;
    // The two candidates are neighbouring doubles, so EXPECT_DOUBLE_EQ would accept either. Only
    // an exact comparison tells a multiplication by the reciprocal from a true division.
    EXPECT_EQ(q.x, 0.30000000000000004);
    EXPECT_NE(q.x, 0.3);
}

TEST(Vector3, LengthAndNormalization)
{
    // 9 + 16 + 144 = 169, whose root is 13.
    EXPECT_DOUBLE_EQ(CVector3(3, 4, 12).Length(), 13.0);
    EXPECT_DOUBLE_EQ(CVector3(-3, -4, 0).Length(), 5.0);
    EXPECT_EQ(CVector3().Length(), 0.0);

    ExpectVectorEq(CVector3(0, 0, 5).Normalized(), CVector3(0, 0, 1));
    ExpectVectorEq(CVector3(3, -4, 0).Normalized(), CVector3(0.6, -0.8, 0));
    EXPECT_NEAR(CVector3(1, 2, 3).Normalized().Length(), 1.0, 1e-15);

    // No guard against a zero vector: the result is not finite.
    const CVector3 n = CVector3().Normalized();
    // The guarded operator/ would return (0, 0, 0) for a zero length, which is finite, so
    // Normalized() does not behave like a division through that guard. Callers have to rule out a
    // zero vector first.
    EXPECT_FALSE(std::isfinite(n.x));
    EXPECT_FALSE(std::isfinite(n.y));
    EXPECT_FALSE(std::isfinite(n.z));
}

// ---------------------------------------------------------------------------------------------
// Matrices

TEST(Matrix3, DefaultIsZeroNotIdentity)
{
    // A default matrix maps every vector to the origin, so it cannot stand for "no rotation";
    // ROTATE_NONE provides that.
    const CMatrix3 zero;
    ExpectMatrixEq(zero, kZero);
    const CVector3 vectors[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-3, 7.5, 1e9}};
    for (const CVector3& v : vectors)
    {
        ExpectVectorEq(zero * v, CVector3(0, 0, 0));
    }
}

TEST(Matrix3, SpecialAxisCodes)
{
    // ROTATE_NONE ignores the angle, here 37, and writes the identity over whatever was there.
    CMatrix3 none = Filled();
    CMatrix3& ref = none.SetAxisRotation(ROTATE_NONE, 37);
    EXPECT_EQ(&ref, &none);
    ExpectMatrixEq(none, kIdentity);

    // Codes outside the four named ones, 0 included, give the zero matrix. A zero-initialised axis
    // code therefore collapses vectors to the origin instead of leaving them unturned.
    for (int axis : {0, 5, 6, -1, 100})
    {
        SCOPED_TRACE(testing::Message() << "axis code " << axis);
        CMatrix3 m = Filled();
        CMatrix3& r = m.SetAxisRotation(axis, 30);
        EXPECT_EQ(&r, &m);
        ExpectMatrixEq(m, kZero);
    }
}

// Exact comparison is possible because sin(0) is exactly 0 and cos(0) exactly 1; a negated sine of
// -0.0 still compares equal.
TEST(Matrix3, ZeroDegreesIsIdentity)
{
    for (int axis : {ROTATE_NONE, ROTATE_X, ROTATE_Y, ROTATE_Z})
    {
        SCOPED_TRACE(testing::Message() << "axis code " << axis);
        CMatrix3 m = Filled();
        m.SetAxisRotation(axis, 0.0);
        ExpectMatrixEq(m, kIdentity);
    }
}

TEST(Matrix3, AxisRotationsTurnCounterClockwise)
{
    const double h = std::sqrt(3.0) / 2.0;
    struct Case
    {
        int axis;
        double degrees;
        CVector3 v;
        CVector3 expected;
    };
    // Positive quarter turns run in the cycle y to z about X, z to x about Y and x to y about Z.
    // At 30 degrees about Z, (1,0,0) becomes (cos 30, sin 30, 0) = (h, 0.5, 0). The 450 degree
    // case is a full turn plus 90, so angles need not be reduced beforehand.
    const Case cases[] = {
        {ROTATE_X, 90, {0, 1, 0}, {0, 0, 1}},   {ROTATE_X, 90, {0, 0, 1}, {0, -1, 0}},
        {ROTATE_X, 90, {1, 0, 0}, {1, 0, 0}},   {ROTATE_Y, 90, {0, 0, 1}, {1, 0, 0}},
        {ROTATE_Y, 90, {1, 0, 0}, {0, 0, -1}},  {ROTATE_Y, 90, {0, 1, 0}, {0, 1, 0}},
        {ROTATE_Z, 90, {1, 0, 0}, {0, 1, 0}},   {ROTATE_Z, 90, {0, 1, 0}, {-1, 0, 0}},
        {ROTATE_Z, 90, {0, 0, 1}, {0, 0, 1}},   {ROTATE_Z, 30, {1, 0, 0}, {h, 0.5, 0}},
        {ROTATE_Z, -90, {1, 0, 0}, {0, -1, 0}}, {ROTATE_X, 180, {0, 2, 3}, {0, -2, -3}},
        {ROTATE_Y, 450, {0, 0, 1}, {1, 0, 0}},  {ROTATE_NONE, 90, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "axis code " << c.axis << ", " << c.degrees << " deg, v = (" << c.v.x << ","
                     << c.v.y << "," << c.v.z << ")");
        ExpectVectorNear(Rotation(c.axis, c.degrees) * c.v, c.expected, kRotationTolerance);
    }
}

TEST(Matrix3, QuarterTurnKeepsTheDegreeFactorResidue)
{
    // DEG_TO_RAD uses pi to eleven decimals, so 90 degrees is slightly more than pi / 2 and the
    // cosine of a quarter turn is about -1.034e-13 instead of about 6e-17.
    static_assert(DEG_TO_RAD != M_PI / 180.0, "the degree factor is not the exact one");

    const CMatrix3 rz = Rotation(ROTATE_Z, 90);
    // Multiplying by (1,0,0) picks out the first column, (cos, sin, 0). The residue shows in the
    // cosine only: the sine differs from 1 by far less than a double can hold, so y is exactly 1.
    const CVector3 once = rz * CVector3(1, 0, 0);
    EXPECT_GE(once.x, -1.04e-13);
    EXPECT_LE(once.x, -1.03e-13);
    EXPECT_EQ(once.y, 1.0);
    EXPECT_EQ(once.z, 0.0);

    // With c the cosine and s = 1, x is c*c - 1, which rounds to -1, and y is s*c + c*s = 2c. The
    // residue thus doubles to about -2.07e-13 and adds up over repeated turns.
    const CVector3 twice = rz * once;
    EXPECT_EQ(twice.x, -1.0);
    EXPECT_GE(twice.y, -2.08e-13);
    EXPECT_LE(twice.y, -2.06e-13);
    EXPECT_EQ(twice.z, 0.0);
}

TEST(Matrix3, RotationsStayOrthonormal)
{
    // Negative angles and angles beyond a full turn are included. The tolerance can be far tighter
    // than kRotationTolerance because the residue only shifts the angle slightly, while sine
    // squared plus cosine squared stays 1.
    const double angles[] = {-720, -135, -90, -33.3, 0.001, 17, 45, 90, 180, 271.5, 1000};
    for (int axis : {ROTATE_X, ROTATE_Y, ROTATE_Z})
    {
        for (double degrees : angles)
        {
            SCOPED_TRACE(testing::Message() << "axis code " << axis << ", " << degrees << " deg");
            const CMatrix3 m = Rotation(axis, degrees);
            // (M * M^T)[r][c] is the dot product of rows r and c.
            for (int r = 0; r < 3; ++r)
            {
                for (int c = 0; c < 3; ++c)
                {
                    const double dot =
                        m.m[r][0] * m.m[c][0] + m.m[r][1] * m.m[c][1] + m.m[r][2] * m.m[c][2];
                    EXPECT_NEAR(dot, r == c ? 1.0 : 0.0, 1e-15) << "rows " << r << ", " << c;
                }
            }
        }
    }
}

TEST(Matrix3, ProductsUseRowByColumn)
{
    const CMatrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const CMatrix3 b(9, 8, 7, 6, 5, 4, 3, 2, 1);

    // For example ab[0][0] = 1*9 + 2*6 + 3*3 = 30, while ba[0][0] = 9*1 + 8*4 + 7*7 = 90. Checking
    // both orders catches swapped factors, and small integers keep the products exact.
    const double ab[3][3] = {{30, 24, 18}, {84, 69, 54}, {138, 114, 90}};
    const double ba[3][3] = {{90, 114, 138}, {54, 69, 84}, {18, 24, 30}};
    ExpectMatrixEq(a * b, ab);
    ExpectMatrixEq(b * a, ba);

    ExpectVectorEq(a * CVector3(1, 2, 3), CVector3(14, 32, 50));
    ExpectVectorEq(a * CVector3(1, 0, 0), CVector3(1, 4, 7)); // picks out the first column
}

TEST(Matrix3, LeftFactorIsAppliedLast)
{
    const CMatrix3 rx = Rotation(ROTATE_X, 90);
    const CMatrix3 rz = Rotation(ROTATE_Z, 90);
    const CVector3 v(0, 1, 0);

    // Here rx acts first and takes y to z, which rz leaves alone. In the other order rz takes y to
    // -x, which rx leaves alone.
    ExpectVectorNear((rz * rx) * v, CVector3(0, 0, 1), kRotationTolerance);
    ExpectVectorNear((rx * rz) * v, CVector3(-1, 0, 0), kRotationTolerance);
}

TEST(Matrix3, ConstantTablesAndCopies)
{
    // Nine bare numbers per entry are read row by row. This form needs the nine-value constructor
    // to stay non-explicit.
    const CMatrix3 turns[] = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1},
        {0, -1, 0, 1, 0, 0, 0, 0, 1},
    };
    ExpectVectorEq(turns[0] * CVector3(1, 2, 3), CVector3(1, 2, 3));
    ExpectVectorEq(turns[1] * CVector3(1, 0, 0), CVector3(0, 1, 0));

    static constexpr double kRows[][3][3] = {
        {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
        {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
    };
    // Declaring this constexpr requires the array constructor to work at compile time, so constant
    // tables can be turned into matrices without run-time set-up.
    constexpr CMatrix3 fromTable(kRows[0]);
    static_assert(fromTable.m[1][2] == 6, "rows are copied in order");
    // This table swaps x and z, so (1,2,3) becomes (3,2,1).
    ExpectMatrixEq(CMatrix3(kRows[1]), kRows[1]);
    ExpectVectorEq(CMatrix3(kRows[1]) * CVector3(1, 2, 3), CVector3(3, 2, 1));

    CMatrix3 copy(fromTable);
    ExpectMatrixEq(copy, kRows[0]);
    copy.m[0][0] = 42;
    EXPECT_EQ(fromTable.m[0][0], 1.0) << "a copy owns its elements";

    CMatrix3 assigned;
    assigned = copy;
    EXPECT_EQ(assigned.m[0][0], 42.0);
    EXPECT_EQ(assigned.m[2][2], 9.0);
}

// ---------------------------------------------------------------------------------------------
// Orientation from three angles

TEST(Orientation, TurnsAboutXThenYThenZ)
{
    // Angles are in degrees and listed in the order in which the turns are applied.
    struct Case
    {
        double rx;
        double ry;
        double rz;
        CVector3 v;
        CVector3 expected;
    };
    // Each case gives a different result if the turns are applied in another order.
    const Case cases[] = {
        {90, 90, 0, {0, 1, 0}, {1, 0, 0}}, {90, 0, 90, {0, 1, 0}, {0, 0, 1}},
        {0, 90, 90, {0, 0, 1}, {0, 1, 0}}, {90, 90, 90, {1, 0, 0}, {0, 0, -1}},
        {0, 0, 0, {1, 2, 3}, {1, 2, 3}},
    };
    // Traced for (90, 90, 0): the X turn takes (0,1,0) to (0,0,1), then the Y turn takes that to
    // (1,0,0). For (90, 90, 90), X leaves (1,0,0) alone, Y takes it to (0,0,-1) and Z leaves that
    // alone.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "angles (" << c.rx << "," << c.ry << "," << c.rz << ")");
        const CMatrix3 r = OrientationFromAngles(c.rx, c.ry, c.rz);
        ExpectVectorNear(r * c.v, c.expected, kRotationTolerance);

        // Applies the turns to the vector one at a time, innermost first. This groups the
        // arithmetic differently from a combined matrix, so the last bits may differ and a
        // tolerance is needed.
        const CVector3 stepwise = Rotation(ROTATE_Z, c.rz) *
                                  (Rotation(ROTATE_Y, c.ry) * (Rotation(ROTATE_X, c.rx) * c.v));
        ExpectVectorNear(r * c.v, stepwise, kRotationTolerance);
    }
}

TEST(Orientation, IsExactlyTheProductZYThenX)
{
    // Callers may also build an orientation from the three axis matrices themselves, so the
    // helper must agree with (Rz * Ry) * Rx bit for bit, grouping included.
    const double angles[][3] = {{10, 20, 30}, {-45, 123.4, 7}, {359, -181, 0.5}};
    for (const auto& a : angles)
    {
        SCOPED_TRACE(testing::Message() << "angles (" << a[0] << "," << a[1] << "," << a[2] << ")");
        // The angles are stored as x, y, z but the product reads z, y, x, since the rightmost
        // factor acts first. The parentheses matter: floating-point products are not associative,
        // so Rz * (Ry * Rx) could differ in the last bits and fail the exact comparison.
        const CMatrix3 expected =
            (Rotation(ROTATE_Z, a[2]) * Rotation(ROTATE_Y, a[1])) * Rotation(ROTATE_X, a[0]);
        ExpectMatrixEq(OrientationFromAngles(a[0], a[1], a[2]), expected.m);
    }
}
