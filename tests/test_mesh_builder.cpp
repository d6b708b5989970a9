// The mesh builder as plain functions of the vertices, the box centroids and the inset: the
// display object of a known three-box object counted by hand, the occluders' inset and how it
// follows the edge, the facet normals, rebuilds that release what the previous build made, and
// the view's wrappers that hand the builder its members.
#include "geometry/display_object.h"
#include "geometry/mesh_builder.h"
#include "geometry_support.h"
#include "headless_session.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

namespace
{
void ExpectStrip(const CPrimitive* p, const CVector3& a, const CVector3& b, const CVector3& c)
{
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_nMode, GL_LINE_STRIP);
    ExpectSame(p->m_vColour, CVector3(1, 1, 1));
    const std::vector<CVector3> v = Vertices(*p);
    ASSERT_EQ(v.size(), 3u);
    ExpectSame(v[0], a);
    ExpectSame(v[1], b);
    ExpectSame(v[2], c);
}

// An occluder of the edge p-q towards 'centre': its first two corners lie on the lines from p and
// q to the centre, d away from the edge's line; the third is the centre.
void ExpectOccluder(const CPrimitive* prim, const CVector3& p, const CVector3& q,
                    const CVector3& centre, double d, const CVector3& colour = CVector3(0, 0, 0))
{
    ASSERT_NE(prim, nullptr);
    EXPECT_EQ(prim->m_nMode, GL_TRIANGLES);
    ExpectSame(prim->m_vColour, colour);
    const std::vector<CVector3> v = Vertices(*prim);
    ASSERT_EQ(v.size(), 3u);
    ExpectSame(v[2], centre);
    EXPECT_NEAR(DistanceToLine(v[0], p, q), d, 1e-12);
    EXPECT_NEAR(DistanceToLine(v[1], p, q), d, 1e-12);
    EXPECT_NEAR(DistanceToLine(v[0], p, centre), 0.0, 1e-12);
    EXPECT_NEAR(DistanceToLine(v[1], q, centre), 0.0, 1e-12);
    EXPECT_LT((v[0] - p).Length(), (centre - p).Length()); // towards the centre, not away
    EXPECT_LT((v[1] - q).Length(), (centre - q).Length());
}

TEST(MeshBuilder, NullObjectIsRefused)
{
    const BuildInput in = KnownObject();
    const DisplayObjectCensus before = CDisplayObject::Census();
    EXPECT_FALSE(BuildDisplayObject(nullptr, in.v, in.c, in.d));
    const DisplayObjectCensus after = CDisplayObject::Census();
    EXPECT_EQ(after.nPrimitiveNodes, before.nPrimitiveNodes);
    EXPECT_EQ(after.nPrimitives, before.nPrimitives);
    EXPECT_EQ(after.nVertexNodes, before.nVertexNodes);
}

TEST(MeshBuilder, KnownObjectGivesTheHandCountedList)
{
    const BuildInput in = KnownObject();
    CDisplayObject object;
    ASSERT_TRUE(Build(object, in));
    EXPECT_EQ(object.m_pPrimitive, nullptr);
    const std::vector<const CPrimitive*> list = Primitives(object);
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(object.PrimitiveCount(), 100);

    int strips = 0;
    int occluders = 0;
    for (const CPrimitive* p : list)
    {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Vertices(*p).size(), 3u);
        strips += p->m_nMode == GL_LINE_STRIP;
        occluders += p->m_nMode == GL_TRIANGLES;
    }
    EXPECT_EQ(strips, 28);
    EXPECT_EQ(occluders, 72);

    const CVector3* V = in.v;
    const CVector3* C = in.c;
    const double d = in.d;
    // Face 0 (0, 1, 2, 3), the bottom cap: two strips, then its four edges towards box 0.
    ExpectStrip(list[0], V[0], V[1], V[2]);
    ExpectStrip(list[1], V[2], V[3], V[0]);
    ExpectOccluder(list[2], V[0], V[1], C[0], d);
    ExpectOccluder(list[3], V[1], V[2], C[0], d);
    ExpectOccluder(list[4], V[2], V[3], C[0], d);
    ExpectOccluder(list[5], V[3], V[0], C[0], d);
    // Faces 1 to 3 are sides of box 0 with one edge in layer 1, which box 1 shares: 2 strips and
    // 4 + 1 occluders each, so face 4 (4, 8, 9, 5) starts at 6 + 3 * 7 = 27. Its edge 5-4 lies in
    // boxes 0 and 1, all four edges in box 1, and edge 8-9 in boxes 1 and 2.
    ExpectStrip(list[27], V[4], V[8], V[9]);
    ExpectStrip(list[28], V[9], V[5], V[4]);
    ExpectOccluder(list[29], V[5], V[4], C[0], d);
    ExpectOccluder(list[30], V[4], V[8], C[1], d);
    ExpectOccluder(list[31], V[8], V[9], C[1], d);
    ExpectOccluder(list[32], V[9], V[5], C[1], d);
    ExpectOccluder(list[33], V[5], V[4], C[1], d);
    ExpectOccluder(list[34], V[8], V[9], C[2], d);
    ExpectStrip(list[35], V[5], V[9], V[10]); // face 5 follows

    // Normals: (p2 - p1) x (p2 - p3) of each primitive's own three vertices.
    for (const CPrimitive* p : list)
    {
        const std::vector<CVector3> v = Vertices(*p);
        ExpectSame(p->m_vNormal, (v[1] - v[0]).Cross(v[1] - v[2]), 1e-12);
    }
}

// Which vertex of the object a point is (exactly), or -1.
int VertexIndex(const CVector3* V, const CVector3& p)
{
    for (int i = 0; i < 16; ++i)
        if (V[i].x == p.x && V[i].y == p.y && V[i].z == p.z)
            return i;
    return -1;
}

TEST(MeshBuilder, EveryEdgeIsStrokedTwiceAndEveryBoxEdgeOccludedBothWays)
{
    const BuildInput in = KnownObject();
    CDisplayObject object;
    ASSERT_TRUE(Build(object, in));
    const CVector3* V = in.v;
    const CVector3* C = in.c;

    // The 28 edges from the layers: four around each layer and four uprights per box.
    std::set<std::pair<int, int>> edges;
    const auto add = [&edges](int a, int b) { edges.insert({std::min(a, b), std::max(a, b)}); };
    for (int layer = 0; layer < 4; ++layer)
        for (int i = 0; i < 4; ++i)
            add(4 * layer + i, 4 * layer + (i + 1) % 4);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i)
            add(4 * k + i, 4 * k + 4 + i);
    ASSERT_EQ(edges.size(), 28u);

    std::multiset<std::pair<int, int>> stroked;
    std::multiset<std::tuple<int, int, int>> occluded; // (from, to, box)
    for (const CPrimitive* p : Primitives(object))
    {
        const std::vector<CVector3> v = Vertices(*p);
        if (p->m_nMode == GL_LINE_STRIP)
        {
            const int i0 = VertexIndex(V, v[0]), i1 = VertexIndex(V, v[1]),
                      i2 = VertexIndex(V, v[2]);
            ASSERT_TRUE(i0 >= 0 && i1 >= 0 && i2 >= 0);
            stroked.insert({std::min(i0, i1), std::max(i0, i1)});
            stroked.insert({std::min(i1, i2), std::max(i1, i2)});
            continue;
        }
        int box = -1;
        for (int k = 0; k < 3; ++k)
            if ((v[2] - C[k]).Length() == 0.0)
                box = k;
        ASSERT_GE(box, 0);
        // An inset corner lies a pixel from its edge end: the end is the nearest vertex.
        int ends[2] = {-1, -1};
        for (int e = 0; e < 2; ++e)
        {
            double best = 1e9;
            for (int i = 0; i < 16; ++i)
                if ((v[e] - V[i]).Length() < best)
                {
                    best = (v[e] - V[i]).Length();
                    ends[e] = i;
                }
        }
        EXPECT_NEAR(DistanceToLine(v[0], V[ends[0]], V[ends[1]]), in.d, 1e-12);
        EXPECT_NEAR(DistanceToLine(v[1], V[ends[0]], V[ends[1]]), in.d, 1e-12);
        occluded.insert({ends[0], ends[1], box});
    }

    for (const auto& e : edges)
        EXPECT_EQ(stroked.count(e), 2u) << "edge " << e.first << "-" << e.second;
    EXPECT_EQ(stroked.size(), 56u);

    std::multiset<std::tuple<int, int, int>> expected;
    for (int k = 0; k < 3; ++k)
        for (const auto& e : edges)
            if (e.first >= 4 * k && e.second < 4 * k + 8)
            {
                expected.insert({e.first, e.second, k});
                expected.insert({e.second, e.first, k});
            }
    EXPECT_EQ(expected.size(), 72u);
    EXPECT_EQ(occluded, expected);
}

// Motions of the whole scene, each applied to points and to the inset alike. What they move is
// compared to 1e-10: rounding stays far below that, a missing or misplaced inset far above it.
struct Motion
{
    const char* name;
    std::function<CVector3(const CVector3&)> move;
    double insetFactor; // what the motion does to lengths
};
constexpr double MOTION_TOLERANCE = 1e-10;

CVector3 Turned(const CVector3& p)
{
    return OrientationFromAngles(20, -35, 70) * p;
}

const Motion MOTIONS[] = {
    {"moved", [](const CVector3& p) { return p + CVector3(3, -2, 40); }, 1.0},
    {"turned", Turned, 1.0},
    {"grown fivefold", [](const CVector3& p) { return p * 5.0; }, 5.0},
    {"shrunk to a hundredth", [](const CVector3& p) { return p * 0.01; }, 0.01},
};

TEST(MeshBuilder, TheDisplayObjectMovesWithItsObject)
{
    // Built from moved, turned or scaled vertices and centroids (with the inset scaled alike),
    // the list is the same list moved: every vertex is the moved vertex, in the same order.
    const BuildInput in = KnownObject();
    CDisplayObject object;
    ASSERT_TRUE(Build(object, in));
    const std::vector<CVector3> before = MeshVertices(object);
    ForEachRow(MOTIONS,
               [&](const Motion& m)
               {
                   BuildInput moved = in;
                   for (CVector3& p : moved.v)
                       p = m.move(p);
                   for (CVector3& p : moved.c)
                       p = m.move(p);
                   moved.d = in.d * m.insetFactor;
                   CDisplayObject other;
                   ASSERT_TRUE(Build(other, moved));
                   const std::vector<CVector3> after = MeshVertices(other);
                   ASSERT_EQ(after.size(), before.size());
                   for (std::size_t i = 0; i < after.size(); ++i)
                       ExpectSame(after[i], m.move(before[i]), MOTION_TOLERANCE);
               });
}

TEST(MeshBuilder, RebuildReplacesTheListWithoutLeaking)
{
    const DisplayObjectCensus base = CDisplayObject::Census();
    {
        CDisplayObject object;
        ASSERT_TRUE(Build(object, KnownObject()));
        const DisplayObjectCensus built = CDisplayObject::Census();
        // 100 nodes, 100 primitives and 4 vertex nodes (a sentinel and three vertices) for each.
        EXPECT_EQ(built.nPrimitiveNodes - base.nPrimitiveNodes, 1 + 100);
        EXPECT_EQ(built.nPrimitives - base.nPrimitives, 100);
        EXPECT_EQ(built.nVertexNodes - base.nVertexNodes, 400);

        BuildInput wider = KnownObject(0.5);
        ASSERT_TRUE(Build(object, wider));
        EXPECT_EQ(object.PrimitiveCount(), 100);
        const DisplayObjectCensus rebuilt = CDisplayObject::Census();
        EXPECT_EQ(rebuilt.nPrimitiveNodes, built.nPrimitiveNodes);
        EXPECT_EQ(rebuilt.nPrimitives, built.nPrimitives);
        EXPECT_EQ(rebuilt.nVertexNodes, built.nVertexNodes);
        // The new list holds the new vertices, as copies.
        ExpectStrip(Primitives(object)[0], wider.v[0], wider.v[1], wider.v[2]);
        const CVector3 kept = wider.v[0];
        wider.v[0].Set(99, 99, 99);
        ExpectSame(Vertices(*Primitives(object)[0])[0], kept);

        object.Clear();
        EXPECT_EQ(object.m_pNext, nullptr);
        EXPECT_EQ(object.PrimitiveCount(), 0);
        EXPECT_EQ(CDisplayObject::Census().nPrimitives, base.nPrimitives);
        ASSERT_TRUE(Build(object, wider)); // destroyed while full
    }
    const DisplayObjectCensus after = CDisplayObject::Census();
    EXPECT_EQ(after.nPrimitiveNodes, base.nPrimitiveNodes);
    EXPECT_EQ(after.nPrimitives, base.nPrimitives);
    EXPECT_EQ(after.nVertexNodes, base.nVertexNodes);
}

TEST(MeshBuilder, AppendsLinkAfterTheTail)
{
    const DisplayObjectCensus base = CDisplayObject::Census();
    CDisplayObject object;
    const CVector3 a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), centre(0.5, 0.5, 0.5);
    const CVector3 red(1, 0, 0);
    CPrimitiveNode* strip = AppendEdgeStrip(&object, a, b, c, red);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(object.m_pNext, strip);
    EXPECT_EQ(strip->m_pNext, nullptr);
    ExpectSame(strip->m_pPrimitive->m_vColour, red);
    ExpectSame(strip->m_pPrimitive->m_vNormal, FacetNormal(a, b, c));

    CPrimitiveNode* occluder = AppendOccluder(strip, a, b, centre, red, 0.1);
    ASSERT_NE(occluder, nullptr);
    EXPECT_EQ(strip->m_pNext, occluder);
    EXPECT_EQ(occluder->m_pNext, nullptr);
    ExpectOccluder(occluder->m_pPrimitive, a, b, centre, 0.1, red);
    EXPECT_EQ(object.PrimitiveCount(), 2);

    // No tail, no node, nothing allocated.
    EXPECT_EQ(AppendEdgeStrip(nullptr, a, b, c, red), nullptr);
    EXPECT_EQ(AppendOccluder(nullptr, a, b, centre, red, 0.1), nullptr);
    object.Clear();
    EXPECT_EQ(CDisplayObject::Census().nPrimitives, base.nPrimitives);
    EXPECT_EQ(CDisplayObject::Census().nVertexNodes, base.nVertexNodes);
}

struct InsetCase
{
    const char* name;
    CVector3 p1, p2, centre;
    double d;
};

const InsetCase INSIDE_CASES[] = {
    {"unit edge, cube centre", {0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0.5}, 0.1},
    {"slanted edge, off-centre", {1, 2, 3}, {3, 1, 2}, {2.5, 3.5, 4}, 0.05},
    {"inset past half the way", {0, 0, 0}, {4, 0, 0}, {1, 1, 0}, 0.7},
    {"one pixel", {-1, 0.6, -2}, {1, 0.6, -2}, {0.1, 0, -1.25}, ONE_PIXEL_AT_OBJECT_CM},
};

TEST(MeshBuilder, InsetPointsLieTheInsetFromTheEdgeTowardsTheCentre)
{
    ForEachRow(INSIDE_CASES,
               [](const InsetCase& c)
               {
                   const auto [o1, o2] = InsetEdgePoints(c.p1, c.p2, c.centre, c.d);
                   EXPECT_NEAR(DistanceToLine(o1, c.p1, c.p2), c.d, 1e-12);
                   EXPECT_NEAR(DistanceToLine(o2, c.p1, c.p2), c.d, 1e-12);
                   EXPECT_NEAR(DistanceToLine(o1, c.p1, c.centre), 0.0, 1e-12);
                   EXPECT_NEAR(DistanceToLine(o2, c.p2, c.centre), 0.0, 1e-12);
                   // On the centre's side of the edge end, not behind it.
                   EXPECT_GT(Dot(c.centre - c.p1, o1 - c.p1), 0.0);
                   EXPECT_GT(Dot(c.centre - c.p2, o2 - c.p2), 0.0);
               });
    // The first case by hand: t = sqrt(0.01 / (0.75 * (1 - 1/3))) = 0.1 * sqrt(2), so the
    // corners are 0.1 / sqrt(2) along each axis from their ends.
    auto [o1, o2] = InsetEdgePoints({0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0.5}, 0.1);
    const double k = 0.1 / std::sqrt(2.0);
    ExpectSame(o1, CVector3(k, k, k), 1e-12);
    ExpectSame(o2, CVector3(1 - k, k, k), 1e-12);

    // No inset: the occluder reaches the edge exactly.
    std::tie(o1, o2) = InsetEdgePoints({0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0.5}, 0.0);
    ExpectSame(o1, CVector3(0, 0, 0));
    ExpectSame(o2, CVector3(1, 0, 0));
}

TEST(MeshBuilder, InsetFollowsTheEdge)
{
    ForEachRow(INSIDE_CASES,
               [](const InsetCase& c)
               {
                   const auto [o1, o2] = InsetEdgePoints(c.p1, c.p2, c.centre, c.d);
                   // The ends exchanged, the corners exchange.
                   const auto [r1, r2] = InsetEdgePoints(c.p2, c.p1, c.centre, c.d);
                   ExpectSame(r1, o2);
                   ExpectSame(r2, o1);
                   // Moved, turned or scaled with the inset, the corners move with them.
                   ForEachRow(MOTIONS,
                              [&](const Motion& m)
                              {
                                  const auto [m1, m2] =
                                      InsetEdgePoints(m.move(c.p1), m.move(c.p2), m.move(c.centre),
                                                      c.d * m.insetFactor);
                                  ExpectSame(m1, m.move(o1), MOTION_TOLERANCE);
                                  ExpectSame(m2, m.move(o2), MOTION_TOLERANCE);
                              });
                   // A larger inset goes further along the way to the centre.
                   const auto [f1, f2] = InsetEdgePoints(c.p1, c.p2, c.centre, 1.5 * c.d);
                   EXPECT_NEAR((f1 - c.p1).Length(), 1.5 * (o1 - c.p1).Length(), 1e-12);
                   EXPECT_NEAR((f2 - c.p2).Length(), 1.5 * (o2 - c.p2).Length(), 1e-12);
               });
}

TEST(MeshBuilder, InsetWithoutAnInsidePointKeepsTheEnds)
{
    // A centre on the edge's line, an edge of no length, a centre on an edge end: no point of the
    // line to the centre is the inset away from the edge; the ends stay put and stay finite.
    const InsetCase cases[] = {
        {"centre on the edge line", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 0.1},
        {"centre beyond the edge", {0, 0, 0}, {2, 0, 0}, {5, 0, 0}, 0.1},
        {"edge of no length", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, 0.1},
        {"centre on an end", {0, 0, 0}, {2, 0, 0}, {0, 0, 0}, 0.1},
        {"all one point", {3, 3, 3}, {3, 3, 3}, {3, 3, 3}, 0.1},
    };
    ForEachRow(cases,
               [](const InsetCase& c)
               {
                   const auto [o1, o2] = InsetEdgePoints(c.p1, c.p2, c.centre, c.d);
                   ExpectSame(o1, c.p1);
                   ExpectSame(o2, c.p2);
               });
}

// The view's BuildDisplayObject and InsetEdgePoints hand the builder m_vWork, m_vWorkCentroid and
// m_dEdgeInsetCm: what they make is what the functions make of those members.
TEST(MeshBuilderView, WrappersHandTheViewsMembersIn)
{
    HeadlessSession session;
    CHalvrenView* pView = session.View();
    ASSERT_NE(pView, nullptr);
    const BuildInput in = KnownObject(0.4);
    std::copy(std::begin(in.v), std::end(in.v), pView->m_vWork);
    std::copy(std::begin(in.c), std::end(in.c), pView->m_vWorkCentroid);
    pView->m_dEdgeInsetCm = 0.03;

    EXPECT_FALSE(pView->BuildDisplayObject(nullptr));
    CDisplayObject byView;
    ASSERT_TRUE(pView->BuildDisplayObject(&byView));
    BuildInput want = in;
    want.d = 0.03;
    CDisplayObject byFunction;
    ASSERT_TRUE(Build(byFunction, want));
    const std::vector<CVector3> got = MeshVertices(byView);
    const std::vector<CVector3> expected = MeshVertices(byFunction);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ExpectSame(got[i], expected[i]);

    CVector3 o1(7, 7, 7), o2(7, 7, 7);
    pView->InsetEdgePoints({0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0.5}, o1, o2);
    const auto [w1, w2] = InsetEdgePoints({0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0.5}, 0.03);
    ExpectSame(o1, w1);
    ExpectSame(o2, w2);
    EXPECT_NEAR(DistanceToLine(o1, {0, 0, 0}, {1, 0, 0}), 0.03, 1e-12);
}

TEST(MeshBuilderNormal, FacetNormalIsTheReversedCrossProductUnnormalised)
{
    struct Case
    {
        const char* name;
        CVector3 p1, p2, p3, normal;
    };
    const Case cases[] = {
        {"counter-clockwise seen from +z", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, -1}},
        {"the same triangle reversed", {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}},
        {"twice the area's length, not a unit", {0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 0, -6}},
        {"in the y-z plane", {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 0}},
        {"collinear", {1, 2, 3}, {2, 4, 6}, {3, 6, 9}, {0, 0, 0}},
    };
    ForEachRow(cases,
               [](const Case& c)
               {
                   ExpectSame(FacetNormal(c.p1, c.p2, c.p3), c.normal);
                   // Moved, the triangle keeps its normal; turned, the normal turns with it.
                   const CVector3 t(3, -2, 40);
                   ExpectSame(FacetNormal(c.p1 + t, c.p2 + t, c.p3 + t), c.normal,
                              MOTION_TOLERANCE);
                   ExpectSame(FacetNormal(Turned(c.p1), Turned(c.p2), Turned(c.p3)),
                              Turned(c.normal), MOTION_TOLERANCE);
               });
}
} // namespace
