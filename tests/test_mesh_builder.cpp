// The mesh builder: the display object of a known three-box object counted by hand, the occluders'
// inset, the facet normals, and rebuilds that release what the previous build made.
#include "geometry/display_object.h"
#include "geometry/mesh_builder.h"
#include "headless_session.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace
{
// One pixel of a 1024-pixel screen 28.7 cm wide, seen at half the screen's distance.
constexpr double ONE_PIXEL_AT_OBJECT_CM = 0.5 * 28.7 / 1024.0;

double DistanceToLine(const CVector3& p, const CVector3& a, const CVector3& b)
{
    return (p - a).Cross(b - a).Length() / (b - a).Length();
}

void ExpectSame(const CVector3& got, const CVector3& want, double tol = 0.0)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// The vertices of a primitive, after its sentinel.
std::vector<CVector3> Vertices(const CPrimitive& primitive)
{
    std::vector<CVector3> v;
    for (const CVertexNode* p = primitive.m_pVertexHead->m_pNext; p; p = p->m_pNext)
        v.push_back(p->m_v);
    return v;
}

std::vector<const CPrimitive*> Primitives(const CDisplayObject& object)
{
    std::vector<const CPrimitive*> list;
    for (const CPrimitiveNode* p = object.m_pNext; p; p = p->m_pNext)
        list.push_back(p->m_pPrimitive);
    return list;
}

// Three stacked boxes, each layer wider than the one below and shifted sideways, so that no box
// is rectangular and no two vertices coincide. Box centroids are the means of their 8 vertices.
void SetKnownObject(CHalvrenView* v, double dGrow = 0.25)
{
    for (int layer = 0; layer < 4; ++layer)
    {
        const double w = 1.0 + dGrow * layer;
        const double h = 0.6 + 0.1 * layer;
        const double shift = 0.1 * layer;
        const double z = 1.5 * layer - 2.0;
        v->m_vWork[4 * layer + 0].Set(-w + shift, h, z);
        v->m_vWork[4 * layer + 1].Set(w + shift, h, z);
        v->m_vWork[4 * layer + 2].Set(w + shift, -h, z);
        v->m_vWork[4 * layer + 3].Set(-w + shift, -h, z);
    }
    for (int k = 0; k < 3; ++k)
    {
        CVector3 sum;
        for (int i = 4 * k; i < 4 * k + 8; ++i)
            sum = sum + v->m_vWork[i];
        v->m_vWorkCentroid[k] = sum * 0.125;
    }
    v->m_dEdgeInsetCm = ONE_PIXEL_AT_OBJECT_CM;
}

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

class MeshBuilder : public testing::Test
{
protected:
    HeadlessSession m_session;
    CHalvrenView* m_pView = m_session.View();
};

TEST_F(MeshBuilder, NullObjectIsRefused)
{
    SetKnownObject(m_pView);
    const DisplayObjectCensus before = CDisplayObject::Census();
    EXPECT_FALSE(m_pView->BuildDisplayObject(nullptr));
    const DisplayObjectCensus after = CDisplayObject::Census();
    EXPECT_EQ(after.nPrimitiveNodes, before.nPrimitiveNodes);
    EXPECT_EQ(after.nPrimitives, before.nPrimitives);
    EXPECT_EQ(after.nVertexNodes, before.nVertexNodes);
}

TEST_F(MeshBuilder, KnownObjectGivesTheHandCountedList)
{
    SetKnownObject(m_pView);
    CDisplayObject object;
    ASSERT_TRUE(m_pView->BuildDisplayObject(&object));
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

    const CVector3* V = m_pView->m_vWork;
    const CVector3* C = m_pView->m_vWorkCentroid;
    const double d = ONE_PIXEL_AT_OBJECT_CM;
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

TEST_F(MeshBuilder, EveryEdgeIsStrokedTwiceAndEveryBoxEdgeOccludedBothWays)
{
    SetKnownObject(m_pView);
    CDisplayObject object;
    ASSERT_TRUE(m_pView->BuildDisplayObject(&object));
    const CVector3* V = m_pView->m_vWork;
    const CVector3* C = m_pView->m_vWorkCentroid;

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
        EXPECT_NEAR(DistanceToLine(v[0], V[ends[0]], V[ends[1]]), ONE_PIXEL_AT_OBJECT_CM, 1e-12);
        EXPECT_NEAR(DistanceToLine(v[1], V[ends[0]], V[ends[1]]), ONE_PIXEL_AT_OBJECT_CM, 1e-12);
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

TEST_F(MeshBuilder, RebuildReplacesTheListWithoutLeaking)
{
    const DisplayObjectCensus base = CDisplayObject::Census();
    {
        CDisplayObject object;
        SetKnownObject(m_pView);
        ASSERT_TRUE(m_pView->BuildDisplayObject(&object));
        const DisplayObjectCensus built = CDisplayObject::Census();
        // 100 nodes, 100 primitives and 4 vertex nodes (a sentinel and three vertices) for each.
        EXPECT_EQ(built.nPrimitiveNodes - base.nPrimitiveNodes, 1 + 100);
        EXPECT_EQ(built.nPrimitives - base.nPrimitives, 100);
        EXPECT_EQ(built.nVertexNodes - base.nVertexNodes, 400);

        SetKnownObject(m_pView, 0.5);
        ASSERT_TRUE(m_pView->BuildDisplayObject(&object));
        EXPECT_EQ(object.PrimitiveCount(), 100);
        const DisplayObjectCensus rebuilt = CDisplayObject::Census();
        EXPECT_EQ(rebuilt.nPrimitiveNodes, built.nPrimitiveNodes);
        EXPECT_EQ(rebuilt.nPrimitives, built.nPrimitives);
        EXPECT_EQ(rebuilt.nVertexNodes, built.nVertexNodes);
        // The new list holds the new vertices, as copies.
        ExpectStrip(Primitives(object)[0], m_pView->m_vWork[0], m_pView->m_vWork[1],
                    m_pView->m_vWork[2]);
        const CVector3 kept = m_pView->m_vWork[0];
        m_pView->m_vWork[0].Set(99, 99, 99);
        ExpectSame(Vertices(*Primitives(object)[0])[0], kept);

        object.Clear();
        EXPECT_EQ(object.m_pNext, nullptr);
        EXPECT_EQ(object.PrimitiveCount(), 0);
        EXPECT_EQ(CDisplayObject::Census().nPrimitives, base.nPrimitives);
        ASSERT_TRUE(m_pView->BuildDisplayObject(&object)); // destroyed while full
    }
    const DisplayObjectCensus after = CDisplayObject::Census();
    EXPECT_EQ(after.nPrimitiveNodes, base.nPrimitiveNodes);
    EXPECT_EQ(after.nPrimitives, base.nPrimitives);
    EXPECT_EQ(after.nVertexNodes, base.nVertexNodes);
}

TEST_F(MeshBuilder, AppendsLinkAfterTheTail)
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

    m_pView->m_dEdgeInsetCm = 0.1;
    CPrimitiveNode* occluder = AppendOccluder(*m_pView, strip, a, b, centre, red);
    ASSERT_NE(occluder, nullptr);
    EXPECT_EQ(strip->m_pNext, occluder);
    EXPECT_EQ(occluder->m_pNext, nullptr);
    ExpectOccluder(occluder->m_pPrimitive, a, b, centre, 0.1, red);
    EXPECT_EQ(object.PrimitiveCount(), 2);

    // No tail, no node, nothing allocated.
    EXPECT_EQ(AppendEdgeStrip(nullptr, a, b, c, red), nullptr);
    EXPECT_EQ(AppendOccluder(*m_pView, nullptr, a, b, centre, red), nullptr);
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

TEST_F(MeshBuilder, InsetPointsLieTheInsetFromTheEdgeTowardsTheCentre)
{
    const InsetCase cases[] = {
        {"unit edge, cube centre", {0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0.5}, 0.1},
        {"slanted edge, off-centre", {1, 2, 3}, {3, 1, 2}, {2.5, 3.5, 4}, 0.05},
        {"inset past half the way", {0, 0, 0}, {4, 0, 0}, {1, 1, 0}, 0.7},
        {"one pixel", {-1, 0.6, -2}, {1, 0.6, -2}, {0.1, 0, -1.25}, ONE_PIXEL_AT_OBJECT_CM},
    };
    for (const InsetCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pView->m_dEdgeInsetCm = c.d;
        CVector3 o1, o2;
        m_pView->InsetEdgePoints(c.p1, c.p2, c.centre, o1, o2);
        EXPECT_NEAR(DistanceToLine(o1, c.p1, c.p2), c.d, 1e-12);
        EXPECT_NEAR(DistanceToLine(o2, c.p1, c.p2), c.d, 1e-12);
        EXPECT_NEAR(DistanceToLine(o1, c.p1, c.centre), 0.0, 1e-12);
        EXPECT_NEAR(DistanceToLine(o2, c.p2, c.centre), 0.0, 1e-12);
        // On the centre's side of the edge end, not behind it.
        const CVector3 w1 = c.centre - c.p1, t1 = o1 - c.p1;
        EXPECT_GT(w1.x * t1.x + w1.y * t1.y + w1.z * t1.z, 0.0);
    }
    // The first case by hand: t = sqrt(0.01 / (0.75 * (1 - 1/3))) = 0.1 * sqrt(2), so the
    // corners are 0.1 / sqrt(2) along each axis from their ends.
    m_pView->m_dEdgeInsetCm = 0.1;
    CVector3 o1, o2;
    m_pView->InsetEdgePoints({0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0.5}, o1, o2);
    const double k = 0.1 / std::sqrt(2.0);
    ExpectSame(o1, CVector3(k, k, k), 1e-12);
    ExpectSame(o2, CVector3(1 - k, k, k), 1e-12);

    // No inset: the occluder reaches the edge exactly.
    m_pView->m_dEdgeInsetCm = 0.0;
    m_pView->InsetEdgePoints({0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0.5}, o1, o2);
    ExpectSame(o1, CVector3(0, 0, 0));
    ExpectSame(o2, CVector3(1, 0, 0));
}

TEST_F(MeshBuilder, InsetWithoutAnInsidePointKeepsTheEnds)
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
    for (const InsetCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pView->m_dEdgeInsetCm = c.d;
        CVector3 o1(7, 7, 7), o2(7, 7, 7);
        m_pView->InsetEdgePoints(c.p1, c.p2, c.centre, o1, o2);
        ExpectSame(o1, c.p1);
        ExpectSame(o2, c.p2);
    }
}

TEST(MeshBuilderNormal, FacetNormalIsTheReversedCrossProductUnnormalised)
{
    struct Case
    {
        CVector3 p1, p2, p3, normal;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, -1}}, // counter-clockwise seen from +z
        {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}},  // the same triangle reversed
        {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 0, -6}}, // twice the area's length, not a unit
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 0}},
        {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}, {0, 0, 0}}, // collinear
    };
    for (const Case& c : cases)
        ExpectSame(FacetNormal(c.p1, c.p2, c.p3), c.normal);
}
} // namespace
