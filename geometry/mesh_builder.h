// The mesh builder: a 16-vertex polyhedron of three stacked boxes becomes a display object of
// white edge strips and black occluder triangles. Layer L holds vertices 4L to 4L+3 and box k is
// made of layers k and k+1. The occluders fill every box from each of its edges towards the box's
// centroid, inset from the edge by one screen pixel at the object's distance, so that with the
// depth test the black body hides the edges behind it while the front edges, just outside the
// inset, stay visible.
//
// Plain functions of the vertices, the box centroids and the inset; the view's
// BuildDisplayObject and InsetEdgePoints hand them its members (view/view_fitting.cpp).
#pragma once

#include "geometry/display_object.h"
#include "geometry/vector3.h"

#include <cstdint>
#include <utility>

constexpr int OBJECT_VERTEX_COUNT = 16;
constexpr int OBJECT_FACE_COUNT = 14;
constexpr int BOX_COUNT = 3;

// The 14 quadrilateral faces (a, b, c, d) of the polyhedron: the bottom cap, the four sides of
// each box and the top cap. Together they cover the 28 distinct edges; the quadrilaterals
// between boxes are not faces.
inline constexpr std::int32_t OBJECT_FACES[OBJECT_FACE_COUNT][4] = {
    {0, 1, 2, 3},     {1, 5, 6, 2},  {0, 4, 5, 1},    {7, 4, 0, 3},     {4, 8, 9, 5},
    {5, 9, 10, 6},    {11, 8, 4, 7}, {15, 12, 8, 11}, {12, 13, 9, 8},   {9, 13, 14, 10},
    {13, 12, 15, 14}, {2, 6, 7, 3},  {6, 10, 11, 7},  {10, 14, 15, 11},
};

// (p2 - p1) x (p2 - p3), not normalised: for p1, p2, p3 running counter-clockwise as the viewer
// sees them it points away from the viewer.
CVector3 FacetNormal(const CVector3& p1, const CVector3& p2, const CVector3& p3);

// The occluder corners (o1, o2) of the edge p1-p2 towards centre: o1 on the line from p1 to the
// centre, dInsetCm away from the edge's line, and o2 likewise from p2. Where no such point exists
// (the centre on the edge's line, an edge or offset of no length) or it would lie beyond the range
// a fitted vertex may have, the end stays where it is.
std::pair<CVector3, CVector3> InsetEdgePoints(const CVector3& p1, const CVector3& p2,
                                              const CVector3& centre, double dInsetCm);

// Appends one GL_LINE_STRIP primitive p1, p2, p3 of the given colour after pTail and returns the
// new last node. Null, with nothing appended, when pTail is null or memory runs out.
CPrimitiveNode* AppendEdgeStrip(CPrimitiveNode* pTail, const CVector3& p1, const CVector3& p2,
                                const CVector3& p3, const CVector3& vColour);

// Appends one GL_TRIANGLES occluder for the edge p1-p2 towards the box centre after pTail: the
// triangle (o1, o2, centre) of InsetEdgePoints. Returns the new last node; null, with nothing
// appended, when pTail is null or memory runs out.
CPrimitiveNode* AppendOccluder(CPrimitiveNode* pTail, const CVector3& p1, const CVector3& p2,
                               const CVector3& centre, const CVector3& vColour, double dInsetCm);

// Rebuilds pObject from the object's vertices, the centroids of its three boxes and the
// occluders' inset: per face its two edge strips, then its occluders grouped by box, 100
// primitives in all. False, changing nothing, when pObject is null; false, leaving it empty, when
// memory runs out (an object with holes would show edges that should be hidden).
bool BuildDisplayObject(CDisplayObject* pObject, const CVector3 (&vertices)[OBJECT_VERTEX_COUNT],
                        const CVector3 (&centroids)[BOX_COUNT], double dInsetCm);
