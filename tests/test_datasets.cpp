// The built-in tables of the real-object examples: counts against their sets, the chair as a set
// of closed, outward-wound parts of the intended size and place, the start orientations as
// rotations, the images as chains of whole pixels and the recovered clouds as closely spaced
// points around their depth.
#include "scenes/data/real_datasets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

namespace
{
CVector3 Vertex(int i)
{
    const double* p = REAL_OBJECT_VERTICES[i];
    return CVector3(p[0], p[1], p[2]);
}

double Dot(const CVector3& a, const CVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Each set as the generator declared it, beside the entry of the pointer table.
struct SetRef
{
    const void* pArray;
    std::size_t nSize;
};

const SetRef RECOVERED_ARRAYS[REAL_EXAMPLE_COUNT] = {
    {RECOVERED_POINTS_0, std::size(RECOVERED_POINTS_0)},
    {RECOVERED_POINTS_1, std::size(RECOVERED_POINTS_1)},
    {RECOVERED_POINTS_2, std::size(RECOVERED_POINTS_2)},
    {RECOVERED_POINTS_3, std::size(RECOVERED_POINTS_3)},
    {RECOVERED_POINTS_4, std::size(RECOVERED_POINTS_4)},
    {RECOVERED_POINTS_5, std::size(RECOVERED_POINTS_5)},
};
const SetRef IMAGE_ARRAYS[REAL_EXAMPLE_COUNT] = {
    {IMAGE_POINTS_0, std::size(IMAGE_POINTS_0)}, {IMAGE_POINTS_1, std::size(IMAGE_POINTS_1)},
    {IMAGE_POINTS_2, std::size(IMAGE_POINTS_2)}, {IMAGE_POINTS_3, std::size(IMAGE_POINTS_3)},
    {IMAGE_POINTS_4, std::size(IMAGE_POINTS_4)}, {IMAGE_POINTS_5, std::size(IMAGE_POINTS_5)},
};

TEST(DatasetTables, EveryCountMatchesItsSet)
{
    std::size_t nRecovered = 0;
    std::size_t nImage = 0;
    for (int u = 0; u < REAL_EXAMPLE_COUNT; ++u)
    {
        SCOPED_TRACE(testing::Message() << "example " << u);
        EXPECT_EQ(static_cast<const void*>(RECOVERED_POINT_SETS[u]), RECOVERED_ARRAYS[u].pArray);
        EXPECT_EQ(static_cast<std::size_t>(RECOVERED_POINT_COUNTS[u]), RECOVERED_ARRAYS[u].nSize);
        EXPECT_EQ(static_cast<const void*>(IMAGE_POINT_SETS[u]), IMAGE_ARRAYS[u].pArray);
        EXPECT_EQ(static_cast<std::size_t>(IMAGE_POINT_COUNTS[u]), IMAGE_ARRAYS[u].nSize);
        // Contours of a chair, a few millimetres of drawing per point: thousands of points.
        EXPECT_GT(RECOVERED_POINT_COUNTS[u], 1000);
        EXPECT_GT(IMAGE_POINT_COUNTS[u], 1000);
        nRecovered += RECOVERED_ARRAYS[u].nSize;
        nImage += IMAGE_ARRAYS[u].nSize;
    }
    EXPECT_EQ(nRecovered, static_cast<std::size_t>(RECOVERED_POINT_TOTAL));
    EXPECT_EQ(nImage, static_cast<std::size_t>(IMAGE_POINT_TOTAL));
    EXPECT_EQ(std::size(REAL_OBJECT_VERTICES), static_cast<std::size_t>(REAL_OBJECT_VERTEX_COUNT));
    EXPECT_EQ(std::size(REAL_OBJECT_TRIANGLES),
              static_cast<std::size_t>(REAL_OBJECT_TRIANGLE_COUNT));
}

TEST(DatasetTables, FixedTablesHoldTheirValues)
{
    const int flip[REAL_EXAMPLE_COUNT] = {1, 0, 1, 0, 1, 0};
    for (int u = 0; u < REAL_EXAMPLE_COUNT; ++u)
    {
        EXPECT_EQ(RECOVERED_DEPTH_FLIP[u], flip[u]) << "example " << u;
        // Every example uses the rotation of its own number, through the index table.
        EXPECT_EQ(REAL_EXAMPLE_ROTATION_INDEX[u], u);
        // About 0.028 mm per pixel on the image plane, the image's origin near its middle.
        EXPECT_NEAR(IMAGE_SCALE_X[u], 0.0028, 0.00005);
        EXPECT_NEAR(IMAGE_SCALE_Y[u], 0.00264, 0.00005);
        EXPECT_LT(std::abs(IMAGE_OFFSET_X[u]), 0.05);
        EXPECT_LT(std::abs(IMAGE_OFFSET_Y[u] + 0.125), 0.01);
    }
    EXPECT_EQ(REAL_OBJECT_DISPLAY_SCALE, 0.5);
    EXPECT_EQ(RECOVERED_DISPLAY_SCALE, 0.5);
    EXPECT_EQ(RECOVERED_POINT_SIZE, 3.0f);
    EXPECT_EQ(REAL_EXAMPLE_ROTATIONS[0].m[0][0], 0.5682);
    EXPECT_EQ(REAL_EXAMPLE_ROTATIONS[3].m[2][0], 0.707107);
    EXPECT_EQ(REAL_EXAMPLE_ROTATIONS[5].m[2][2], 0.300908);
}

TEST(DatasetTables, StartOrientationsAreRotations)
{
    for (int k = 0; k < REAL_EXAMPLE_COUNT; ++k)
    {
        SCOPED_TRACE(testing::Message() << "rotation " << k);
        const auto& m = REAL_EXAMPLE_ROTATIONS[k].m;
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        EXPECT_NEAR(det, 1.0, 7e-5);
        // Rows of unit length at right angles, to the four to six digits they are stored with.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                const double d = m[r][0] * m[c][0] + m[r][1] * m[c][1] + m[r][2] * m[c][2];
                EXPECT_NEAR(d, r == c ? 1.0 : 0.0, 2e-4) << "rows " << r << ", " << c;
            }
    }
}

TEST(DatasetMesh, TrianglesAreProperAndUseEveryVertex)
{
    std::vector<bool> used(REAL_OBJECT_VERTEX_COUNT, false);
    double smallest = 1e9;
    for (int t = 0; t < REAL_OBJECT_TRIANGLE_COUNT; ++t)
    {
        const std::int32_t* tri = REAL_OBJECT_TRIANGLES[t];
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_GE(tri[k], 0) << "triangle " << t;
            ASSERT_LT(tri[k], REAL_OBJECT_VERTEX_COUNT) << "triangle " << t;
            used[tri[k]] = true;
        }
        EXPECT_TRUE(tri[0] != tri[1] && tri[1] != tri[2] && tri[0] != tri[2]) << "triangle " << t;
        const CVector3 p0 = Vertex(tri[0]), p1 = Vertex(tri[1]), p2 = Vertex(tri[2]);
        smallest = std::min(smallest, 0.5 * (p1 - p0).Cross(p2 - p1).Length());
    }
    // The drawing normalises every face normal without a guard.
    EXPECT_GT(smallest, 1e-5);
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
    // Enough facets to look solid and rounded when lit.
    EXPECT_GT(REAL_OBJECT_TRIANGLE_COUNT, 2000);
}

// The parts as the triangles connect them, found independently of how the tables were made.
struct Part
{
    int firstVertex = 1 << 30, lastVertex = -1, firstTriangle = 1 << 30, lastTriangle = -1;
    int nVertices = 0, nTriangles = 0;
};

std::vector<Part> ConnectedParts()
{
    std::vector<int> parent(REAL_OBJECT_VERTEX_COUNT);
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&](int i)
    {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (int t = 0; t < REAL_OBJECT_TRIANGLE_COUNT; ++t)
        for (int k = 1; k < 3; ++k)
            parent[find(REAL_OBJECT_TRIANGLES[t][k])] = find(REAL_OBJECT_TRIANGLES[t][0]);
    std::map<int, Part> parts; // by root
    for (int i = 0; i < REAL_OBJECT_VERTEX_COUNT; ++i)
    {
        Part& p = parts[find(i)];
        p.firstVertex = std::min(p.firstVertex, i);
        p.lastVertex = std::max(p.lastVertex, i);
        ++p.nVertices;
    }
    for (int t = 0; t < REAL_OBJECT_TRIANGLE_COUNT; ++t)
    {
        Part& p = parts[find(REAL_OBJECT_TRIANGLES[t][0])];
        p.firstTriangle = std::min(p.firstTriangle, t);
        p.lastTriangle = std::max(p.lastTriangle, t);
        ++p.nTriangles;
    }
    std::vector<Part> out;
    for (const auto& entry : parts)
        out.push_back(entry.second);
    std::sort(out.begin(), out.end(),
              [](const Part& a, const Part& b) { return a.firstVertex < b.firstVertex; });
    return out;
}

TEST(DatasetMesh, TwelvePartsEachOneRunOfVerticesAndOfTriangles)
{
    const std::vector<Part> parts = ConnectedParts();
    ASSERT_EQ(parts.size(), static_cast<std::size_t>(REAL_OBJECT_PART_COUNT));
    int nextVertex = 0;
    int nextTriangle = 0;
    for (std::size_t k = 0; k < parts.size(); ++k)
    {
        SCOPED_TRACE(testing::Message() << "part " << k);
        const Part& p = parts[k];
        // Contiguous and in the same order in both tables.
        EXPECT_EQ(p.firstVertex, nextVertex);
        EXPECT_EQ(p.lastVertex - p.firstVertex + 1, p.nVertices);
        EXPECT_EQ(p.firstTriangle, nextTriangle);
        EXPECT_EQ(p.lastTriangle - p.firstTriangle + 1, p.nTriangles);
        nextVertex = p.lastVertex + 1;
        nextTriangle = p.lastTriangle + 1;
    }
    EXPECT_EQ(nextVertex, REAL_OBJECT_VERTEX_COUNT);
    EXPECT_EQ(nextTriangle, REAL_OBJECT_TRIANGLE_COUNT);
}

TEST(DatasetMesh, EveryPartIsClosedAndWoundOutward)
{
    // Every directed edge once, and its reverse once: each edge is shared by exactly two
    // triangles that run along it in opposite directions, so the winding is consistent.
    std::map<std::pair<int, int>, int> edges;
    for (int t = 0; t < REAL_OBJECT_TRIANGLE_COUNT; ++t)
        for (int k = 0; k < 3; ++k)
            ++edges[{REAL_OBJECT_TRIANGLES[t][k], REAL_OBJECT_TRIANGLES[t][(k + 1) % 3]}];
    int nBad = 0;
    for (const auto& [edge, count] : edges)
    {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1)
            ++nBad;
    }
    EXPECT_EQ(nBad, 0);

    // Wound counter-clockwise seen from outside, a closed part encloses a positive volume.
    for (const Part& p : ConnectedParts())
    {
        double volume = 0.0;
        for (int t = p.firstTriangle; t <= p.lastTriangle; ++t)
        {
            const std::int32_t* tri = REAL_OBJECT_TRIANGLES[t];
            volume += Dot(Vertex(tri[0]), Vertex(tri[1]).Cross(Vertex(tri[2]))) / 6.0;
        }
        EXPECT_GT(volume, 0.01) << "part starting at vertex " << p.firstVertex;
    }
}

TEST(DatasetMesh, ChairOfTheIntendedSizeAndPlace)
{
    CVector3 lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9), sum;
    for (int i = 0; i < REAL_OBJECT_VERTEX_COUNT; ++i)
    {
        const CVector3 p = Vertex(i);
        lo.Set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi.Set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        sum = sum + p;
    }
    // About 7 cm wide, 10 cm high and 9 cm deep, its middle 30 cm in front of the model origin.
    EXPECT_NEAR(hi.x - lo.x, 7.0, 0.3);
    EXPECT_NEAR(hi.y - lo.y, 10.0, 0.3);
    EXPECT_NEAR(hi.z - lo.z, 9.0, 0.5);
    EXPECT_NEAR((lo.z + hi.z) / 2, -30.0, 0.1);
    const CVector3 mean = sum * (1.0 / REAL_OBJECT_VERTEX_COUNT);
    EXPECT_NEAR(mean.x, 0.0, 0.3);
    EXPECT_NEAR(mean.y, -1.0, 0.3);
    EXPECT_NEAR(mean.z, -30.0, 0.6);
}

TEST(DatasetImages, WholePixelsInChainsOfNeighbours)
{
    for (int u = 0; u < REAL_EXAMPLE_COUNT; ++u)
    {
        SCOPED_TRACE(testing::Message() << "image " << u);
        const double(*points)[2] = IMAGE_POINT_SETS[u];
        const int n = IMAGE_POINT_COUNTS[u];
        int nNeighbours = 0;
        double sumX = 0, sumY = 0;
        for (int i = 0; i < n; ++i)
        {
            const double x = points[i][0], y = points[i][1];
            ASSERT_EQ(x, std::round(x)) << "point " << i;
            ASSERT_EQ(y, std::round(y)) << "point " << i;
            EXPECT_LT(std::abs(x), 400.0);
            EXPECT_LT(std::abs(y), 400.0);
            sumX += x;
            sumY += y;
            if (i > 0)
            {
                const double dx = std::abs(x - points[i - 1][0]);
                const double dy = std::abs(y - points[i - 1][1]);
                if (std::max(dx, dy) == 1.0)
                    ++nNeighbours;
            }
        }
        // Mostly 8-connected runs, with a jump between one contour and the next.
        EXPECT_GT(nNeighbours, 0.97 * (n - 1));
        EXPECT_LT(nNeighbours, n - 1);
        // The origin lies near the middle of the picture.
        EXPECT_LT(std::abs(sumX / n), 60.0);
        EXPECT_LT(std::abs(sumY / n), 60.0);
    }
}

TEST(DatasetRecovered, CloudsFollowContoursAroundTheirDepth)
{
    for (int u = 0; u < REAL_EXAMPLE_COUNT; ++u)
    {
        SCOPED_TRACE(testing::Message() << "set " << u);
        const double(*points)[3] = RECOVERED_POINT_SETS[u];
        const int n = RECOVERED_POINT_COUNTS[u];
        CVector3 sum;
        std::vector<double> steps;
        for (int i = 0; i < n; ++i)
        {
            const CVector3 p(points[i][0], points[i][1], points[i][2]);
            sum = sum + p;
            if (i > 0)
                steps.push_back(
                    (p - CVector3(points[i - 1][0], points[i - 1][1], points[i - 1][2])).Length());
        }
        const CVector3 mean = sum * (1.0 / n);
        EXPECT_NEAR(mean.x, 0.0, 0.2);
        EXPECT_NEAR(mean.y, 0.0, 0.2);
        EXPECT_NEAR(mean.z, -20.0, 0.2);
        // Consecutive points mostly 0.2 to 0.3 mm apart along a curve.
        std::sort(steps.begin(), steps.end());
        EXPECT_NEAR(steps[steps.size() / 2], 0.025, 0.005);
        const auto nClose = std::count_if(steps.begin(), steps.end(),
                                          [](double d) { return d > 0.015 && d < 0.035; });
        EXPECT_GT(nClose, 0.9 * steps.size());
    }
}
} // namespace
