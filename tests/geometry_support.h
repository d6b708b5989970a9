// What the tests share about geometry: one table runner, comparisons of vectors and rotations, the
// contents of a display object, and two small objects (three stacked boxes) to build and fit.
#pragma once

#include "geometry/display_object.h"
#include "geometry/matrix3.h"
#include "geometry/mesh_builder.h"
#include "geometry/object_fitting.h"
#include "geometry/vector3.h"
#include "presentation/trial_record.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// Whether two rotations are the same to the last bit.
inline bool SameMatrix(const CMatrix3& a, const CMatrix3& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (a.m[r][c] != b.m[r][c])
                return false;
    return true;
}

// Runs check(row) on every row of a table, each under its name, so that a failure says which row.
template <typename Row, std::size_t N, typename Check>
void ForEachRow(const Row (&rows)[N], Check check)
{
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        check(row);
    }
}

inline void ExpectSame(const CVector3& got, const CVector3& want, double tol = 0.0)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

inline double Dot(const CVector3& a, const CVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline double DistanceToLine(const CVector3& p, const CVector3& a, const CVector3& b)
{
    return (p - a).Cross(b - a).Length() / (b - a).Length();
}

// The vertices of a primitive, after its sentinel.
inline std::vector<CVector3> Vertices(const CPrimitive& primitive)
{
    std::vector<CVector3> v;
    for (const CVertexNode* p = primitive.m_pVertexHead->m_pNext; p; p = p->m_pNext)
        v.push_back(p->m_v);
    return v;
}

inline std::vector<const CPrimitive*> Primitives(const CDisplayObject& object)
{
    std::vector<const CPrimitive*> list;
    for (const CPrimitiveNode* p = object.m_pNext; p; p = p->m_pNext)
        list.push_back(p->m_pPrimitive);
    return list;
}

// Every vertex of every primitive in list order.
inline std::vector<CVector3> MeshVertices(const CDisplayObject& object)
{
    std::vector<CVector3> v;
    for (const CPrimitive* p : Primitives(object))
        for (const CVector3& q : Vertices(*p))
            v.push_back(q);
    return v;
}

// An object ready to be built: its vertices, its box centroids and the occluders' inset.
struct BuildInput
{
    CVector3 v[OBJECT_VERTEX_COUNT];
    CVector3 c[BOX_COUNT];
    double d = 0.0;
};

// One pixel of a 1024-pixel screen 28.7 cm wide, seen at half the screen's distance.
constexpr double ONE_PIXEL_AT_OBJECT_CM = 0.5 * 28.7 / 1024.0;

// Three stacked boxes, each layer wider than the one below and shifted sideways, so that no box
// is rectangular and no two vertices coincide; inset by one pixel.
inline BuildInput KnownObject(double dGrow = 0.25)
{
    BuildInput in;
    for (int layer = 0; layer < 4; ++layer)
    {
        const double w = 1.0 + dGrow * layer;
        const double h = 0.6 + 0.1 * layer;
        const double shift = 0.1 * layer;
        const double z = 1.5 * layer - 2.0;
        in.v[4 * layer + 0].Set(-w + shift, h, z);
        in.v[4 * layer + 1].Set(w + shift, h, z);
        in.v[4 * layer + 2].Set(w + shift, -h, z);
        in.v[4 * layer + 3].Set(-w + shift, -h, z);
    }
    ComputeBoxCentroids(in.v, in.c);
    in.d = ONE_PIXEL_AT_OBJECT_CM;
    return in;
}

inline bool Build(CDisplayObject& object, const BuildInput& in)
{
    return BuildDisplayObject(&object, in.v, in.c, in.d);
}

// A cuboid of the given width (x), height (y) and depth (z), centred on the origin, cut into three
// stacked boxes along z.
inline void Cuboid(CVector3 (&v)[TRIAL_VERTEX_COUNT], double w, double h, double depth)
{
    for (int layer = 0; layer < 4; ++layer)
    {
        const double z = depth * (layer / 3.0 - 0.5);
        v[4 * layer + 0].Set(-w / 2, h / 2, z);
        v[4 * layer + 1].Set(w / 2, h / 2, z);
        v[4 * layer + 2].Set(w / 2, -h / 2, z);
        v[4 * layer + 3].Set(-w / 2, -h / 2, z);
    }
}

// A record whose original is a w x h x 1.5 cuboid turned by the given angles at the start, and
// whose recovered object is the unturned cuboid five times as large (as the built-in records
// roughly are).
inline TrialRecord CuboidRecord(double w, double h, double rx = 0, double ry = 0, double rz = 0)
{
    TrialRecord r{};
    r.dRotX = rx;
    r.dRotY = ry;
    r.dRotZ = rz;
    Cuboid(r.vOriginal, w, h, 1.5);
    Cuboid(r.vRecovered, 5 * w, 5 * h, 7.5);
    return r;
}
