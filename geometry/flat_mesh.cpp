#include "geometry/flat_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The bits of a position's three floats: positions are the same when these are.
struct PositionBits
{
    std::uint32_t v[3];
};

PositionBits BitsOf(const float* p)
{
    PositionBits b;
    std::memcpy(b.v, p, sizeof b.v);
    return b;
}

std::uint64_t HashOf(const PositionBits& b)
{
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    for (std::uint32_t x : b.v)
    {
        h ^= x;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    return h;
}

// Equal values (a zero is a zero whatever its sign): they light a vertex alike.
bool SameNormal(const float* a, const float* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

constexpr std::uint32_t EMPTY = 0xffffffffu;

// Whether the triangles of the corners' positions close round a solid (+1 counter-clockwise
// sides out, -1 in, 0 not), and into *pRadius the largest distance of a position from the
// origin. They close when every edge from one position to another is met exactly once, and
// its reverse too: each edge of the surface joins two triangles that run along it opposite
// ways. The sign of the volume inside says which sides face out; a surface round no volume
// (a sheet and its copy turned over) is no solid.
int SolidOf(const std::vector<std::uint32_t>& positionOf, const std::vector<float>& positions,
            float* pRadius)
{
    double r2 = 0.0;
    for (std::size_t i = 0; i + 2 < positions.size(); i += 3)
        r2 = std::max(r2, double(positions[i]) * positions[i] +
                              double(positions[i + 1]) * positions[i + 1] +
                              double(positions[i + 2]) * positions[i + 2]);
    *pRadius = static_cast<float>(std::sqrt(r2));
    const std::size_t nTriangles = positionOf.size() / 3;
    if (nTriangles == 0)
        return 0;
    std::vector<std::uint64_t> edges, reversed;
    edges.reserve(3 * nTriangles);
    reversed.reserve(3 * nTriangles);
    double volume = 0.0;
    for (std::size_t t = 0; t < nTriangles; ++t)
    {
        // A triangle with two corners at one place has no area and covers nothing: it joins
        // nothing either.
        const std::uint32_t* p = &positionOf[3 * t];
        if (p[0] == p[1] || p[1] == p[2] || p[2] == p[0])
            continue;
        for (int k = 0; k < 3; ++k)
        {
            const std::uint64_t a = p[k], b = p[(k + 1) % 3];
            edges.push_back(a << 32 | b);
            reversed.push_back(b << 32 | a);
        }
        const float* a = &positions[3 * std::size_t(p[0])];
        const float* b = &positions[3 * std::size_t(p[1])];
        const float* c = &positions[3 * std::size_t(p[2])];
        volume += double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) +
                  double(a[1]) * (double(b[2]) * c[0] - double(b[0]) * c[2]) +
                  double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0]);
    }
    std::sort(edges.begin(), edges.end());
    if (std::adjacent_find(edges.begin(), edges.end()) != edges.end())
        return 0;
    std::sort(reversed.begin(), reversed.end());
    if (edges != reversed)
        return 0;
    // Six times the volume; a solid's is of the order of its radius cubed.
    const double r3 = r2 * std::sqrt(r2);
    if (!(std::abs(volume) > 1e-3 * r3))
        return 0;
    return volume > 0.0 ? 1 : -1;
}
} // namespace

FlatShadedMesh BuildFlatShadedMesh(const std::vector<float>& corners,
                                   const std::vector<float>& normals)
{
    const std::size_t nTriangles = corners.size() / 9;
    const std::size_t nCorners = 3 * nTriangles;
    FlatShadedMesh mesh;

    // Each corner's position: the distinct positions first, in the order the corners first
    // show them, found through an open-addressed table of position numbers.
    std::size_t nSlots = 16;
    while (nSlots < 2 * nCorners)
        nSlots *= 2;
    std::vector<std::uint32_t> slots(nSlots, EMPTY);
    std::vector<std::uint32_t> positionOf(nCorners);
    mesh.arrPositions.reserve(3 * nCorners / 2);
    for (std::size_t c = 0; c < nCorners; ++c)
    {
        const float* p = &corners[3 * c];
        const PositionBits bits = BitsOf(p);
        std::size_t s = HashOf(bits) & (nSlots - 1);
        for (;; s = (s + 1) & (nSlots - 1))
        {
            if (slots[s] == EMPTY)
            {
                slots[s] = static_cast<std::uint32_t>(mesh.arrPositions.size() / 3);
                mesh.arrPositions.insert(mesh.arrPositions.end(), p, p + 3);
                break;
            }
            if (std::memcmp(BitsOf(&mesh.arrPositions[3 * slots[s]]).v, bits.v, sizeof bits.v) == 0)
                break;
        }
        positionOf[c] = slots[s];
    }
    std::vector<std::uint32_t>().swap(slots);
    mesh.nSolid = SolidOf(positionOf, mesh.arrPositions, &mesh.fRadius);

    // Vertex i < the number of positions stands at position i; the triangle that takes it
    // first as its last corner gives it its normal. Copies follow.
    const std::size_t nPositions = mesh.arrPositions.size() / 3;
    mesh.arrNormals.assign(3 * nPositions, 0.0f);
    std::vector<bool> taken(nPositions, false);
    // The vertex last made or taken at each position: the other two corners of a triangle use
    // it, so that neighbouring triangles name the same vertices and the driver, which lights
    // the vertices of a run of triangles once, finds them lit already.
    std::vector<std::uint32_t> latest(nPositions);
    for (std::size_t i = 0; i < nPositions; ++i)
        latest[i] = static_cast<std::uint32_t>(i);
    mesh.arrIndices.resize(nCorners);
    for (std::size_t t = 0; t < nTriangles; ++t)
    {
        const float* n = &normals[3 * t];
        const std::uint32_t* pos = &positionOf[3 * t];
        // The corner to come last: the given last one if it can, then the first, then the
        // second; the order round the triangle stays.
        int last = -1;
        for (int k : {2, 0, 1})
        {
            const std::uint32_t i = pos[k];
            if (!taken[i] || SameNormal(&mesh.arrNormals[3 * i], n))
            {
                last = k;
                break;
            }
        }
        std::uint32_t carrier;
        if (last < 0)
        {
            last = 2;
            carrier = static_cast<std::uint32_t>(mesh.arrPositions.size() / 3);
            const float* p = &mesh.arrPositions[3 * pos[2]];
            const float copy[3] = {p[0], p[1], p[2]};
            mesh.arrPositions.insert(mesh.arrPositions.end(), copy, copy + 3);
            mesh.arrNormals.insert(mesh.arrNormals.end(), n, n + 3);
        }
        else
        {
            carrier = pos[last];
            if (!taken[carrier])
            {
                taken[carrier] = true;
                std::memcpy(&mesh.arrNormals[3 * carrier], n, 3 * sizeof(float));
            }
        }
        std::uint32_t* out = &mesh.arrIndices[3 * t];
        out[0] = latest[pos[(last + 1) % 3]];
        out[1] = latest[pos[(last + 2) % 3]];
        out[2] = carrier;
        latest[pos[last]] = carrier;
    }
    // A position that no triangle took keeps a normal of length zero: flat shading never
    // lights it. Its first triangle's normal keeps the arrays plain all the same.
    for (std::size_t t = 0; t < nTriangles; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const std::uint32_t i = positionOf[3 * t + k];
            if (!taken[i])
            {
                taken[i] = true;
                std::memcpy(&mesh.arrNormals[3 * i], &normals[3 * t], 3 * sizeof(float));
            }
        }

    // Numbered in the order the triangles first name them, so that the vertices of a run of
    // triangles lie together in memory.
    const std::size_t nVertices = mesh.arrPositions.size() / 3;
    std::vector<std::uint32_t> number(nVertices, EMPTY);
    std::uint32_t next = 0;
    for (std::uint32_t& i : mesh.arrIndices)
    {
        if (number[i] == EMPTY)
            number[i] = next++;
        i = number[i];
    }
    std::vector<float> positions(3 * std::size_t(next)), vertexNormals(3 * std::size_t(next));
    for (std::size_t v = 0; v < nVertices; ++v)
        if (number[v] != EMPTY)
        {
            std::memcpy(&positions[3 * std::size_t(number[v])], &mesh.arrPositions[3 * v],
                        3 * sizeof(float));
            std::memcpy(&vertexNormals[3 * std::size_t(number[v])], &mesh.arrNormals[3 * v],
                        3 * sizeof(float));
        }
    mesh.arrPositions.swap(positions);
    mesh.arrNormals.swap(vertexNormals);
    return mesh;
}
