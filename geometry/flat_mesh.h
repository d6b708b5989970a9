// A triangle mesh laid out for OpenGL's flat shading: vertices shared between the triangles
// that meet at a position, each triangle drawn through three indices whose last (the vertex
// that flat shading takes the triangle's colour from) carries the triangle's own normal.
//
// Sent with glDrawElements, a vertex at a position is lit once for all the triangles that use
// it instead of once for each of their corners, and flat shading gives each triangle the colour
// lit at its last corner with its own normal, as if that normal stood at every corner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FlatShadedMesh
{
    std::vector<float> arrPositions;       // x, y, z a vertex
    std::vector<float> arrNormals;         // x, y, z a vertex
    std::vector<std::uint32_t> arrIndices; // three a triangle, counter-clockwise as given
    // +1 when the triangles close round a solid with their counter-clockwise sides out, -1
    // with them in, 0 when they do not close: every edge between two positions met once each
    // way, and a volume inside. Seen from outside such a solid, a triangle that turns its
    // inner side to the eye always lies behind one that turns its outer side.
    int nSolid = 0;
    float fRadius = 0.0f; // the largest distance of a vertex from the origin
};

// The mesh of the triangles whose corners are 'corners' (nine floats a triangle: three corners
// of x, y, z) and whose normals are 'normals' (three floats a triangle), in their order. Corners
// at the same position (the same floats) share vertices. A triangle's corners are turned,
// keeping their order round the triangle, so that its last corner is a vertex with its normal:
// the vertex first made at that position when no triangle has taken it yet or took it with the
// same normal, else a copy of the position. The corner that comes last is the given last one
// when it can do without a copy, else the first, else the second, else the given last with a
// copy. The other two corners name the vertex last made or taken at their position.
FlatShadedMesh BuildFlatShadedMesh(const std::vector<float>& corners,
                                   const std::vector<float>& normals);
