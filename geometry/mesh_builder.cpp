// Building the display object of a recovery example's object: per face its two edge strips, then
// its occluders grouped by box.
#include "geometry/mesh_builder.h"

#include "geometry/image_fit.h"

#include <GL/gl.h>

#include <cmath>
#include <new>

namespace
{
const CVector3 WHITE(1.0, 1.0, 1.0);
const CVector3 BLACK(0.0, 0.0, 0.0);

// Links a new node holding pPrimitive after pTail. Null when the primitive could not be made or
// the node cannot be; the primitive is released then.
CPrimitiveNode* LinkPrimitive(CPrimitiveNode* pTail, CPrimitive* pPrimitive)
{
    if (!pPrimitive)
        return nullptr;
    CPrimitiveNode* pNode = new (std::nothrow) CPrimitiveNode;
    if (!pNode)
    {
        delete pPrimitive;
        return nullptr;
    }
    pNode->m_pPrimitive = pPrimitive;
    pTail->m_pNext = pNode;
    return pNode;
}

// The factor t that moves an edge end p along w = centre - p until it is d away from the edge
// line, u being the edge's direction from p. When the centre lies on the edge line, or the edge
// or the centre's offset has no length, no such point exists; the end then stays where it is
// (t = 0), which keeps the occluder finite and, being flat, invisible. So it does when the move
// would throw the end beyond the range a fitted vertex may have (a centre all but on the edge
// line, or an inset far larger than the object).
double InsetFactor(const CVector3& u, const CVector3& w, double d)
{
    const double uw = u.x * w.x + u.y * w.y + u.z * w.z;
    const double lu = u.Length();
    const double lw = w.Length();
    const double cosTheta = uw / (lu * lw);
    const double t = std::sqrt(d * d / (lw * lw * (1.0 - cosTheta * cosTheta)));
    return std::isfinite(t) && t * lw <= FITTED_COORDINATE_LIMIT ? t : 0.0;
}
} // namespace

CVector3 FacetNormal(const CVector3& p1, const CVector3& p2, const CVector3& p3)
{
    return (p2 - p1).Cross(p2 - p3);
}

CPrimitiveNode* AppendEdgeStrip(CPrimitiveNode* pTail, const CVector3& p1, const CVector3& p2,
                                const CVector3& p3, const CVector3& vColour)
{
    if (!pTail)
        return nullptr;
    const CVector3 vertices[3] = {p1, p2, p3};
    return LinkPrimitive(
        pTail, CPrimitive::Create(GL_LINE_STRIP, vColour, FacetNormal(p1, p2, p3), vertices, 3));
}

std::pair<CVector3, CVector3> InsetEdgePoints(const CVector3& p1, const CVector3& p2,
                                              const CVector3& centre, double dInsetCm)
{
    const CVector3 w1 = centre - p1;
    const CVector3 w2 = centre - p2;
    return {p1 + w1 * InsetFactor(p2 - p1, w1, dInsetCm),
            p2 + w2 * InsetFactor(p1 - p2, w2, dInsetCm)};
}

CPrimitiveNode* AppendOccluder(CPrimitiveNode* pTail, const CVector3& p1, const CVector3& p2,
                               const CVector3& centre, const CVector3& vColour, double dInsetCm)
{
    if (!pTail)
        return nullptr;
    const auto [o1, o2] = InsetEdgePoints(p1, p2, centre, dInsetCm);
    const CVector3 vertices[3] = {o1, o2, centre};
    return LinkPrimitive(
        pTail, CPrimitive::Create(GL_TRIANGLES, vColour, FacetNormal(o1, o2, centre), vertices, 3));
}

bool BuildDisplayObject(CDisplayObject* pObject, const CVector3 (&vertices)[OBJECT_VERTEX_COUNT],
                        const CVector3 (&centroids)[BOX_COUNT], double dInsetCm)
{
    if (!pObject)
        return false;
    pObject->Clear();

    const CVector3* V = vertices;
    CPrimitiveNode* pTail = pObject;
    for (const std::int32_t(&face)[4] : OBJECT_FACES)
    {
        const int a = face[0];
        const int b = face[1];
        const int c = face[2];
        const int d = face[3];
        pTail = AppendEdgeStrip(pTail, V[a], V[b], V[c], WHITE); // edges a-b, b-c
        pTail = AppendEdgeStrip(pTail, V[c], V[d], V[a], WHITE); // edges c-d, d-a

        const int edges[4][2] = {{a, b}, {b, c}, {c, d}, {d, a}};
        for (int k = 0; k < BOX_COUNT; ++k)
        {
            const auto inBox = [k](int i) { return 4 * k <= i && i < 4 * k + 8; };
            for (const int(&edge)[2] : edges)
            {
                if (inBox(edge[0]) && inBox(edge[1]))
                    pTail = AppendOccluder(pTail, V[edge[0]], V[edge[1]], centroids[k], BLACK,
                                           dInsetCm);
            }
        }
        // A failed append returns null and every later one then appends nothing. An object
        // with holes would show edges that should be hidden, so it is drawn not at all.
        if (!pTail)
        {
            pObject->Clear();
            return false;
        }
    }
    return true;
}
