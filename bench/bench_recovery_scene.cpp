// The paint of a recovery example (MODE_SET_1): three walks over the linked lists of the two
// display objects (the original in the image pane and in its lower pane, the recovered object in
// the other), each vertex and normal turned on the processor, about a hundred small primitives
// per object. Beside it, a bare loop that sends the same primitives, already transformed, from
// flat arrays through the same panes with the same colours and titles.
#include "geometry/display_object.h"
#include "paint_comparison.h"

#include <cstdio>
#include <vector>

namespace
{
// One pane's primitives, transformed: per primitive its mode, colour and normal, and where its
// vertices begin and end in 'vertices'.
struct PreparedPane
{
    struct Primitive
    {
        GLenum mode;
        float colour[3];
        CVector3 normal;
        std::size_t first, last;
    };
    int nSlot = PANE_TOP;
    std::vector<Primitive> primitives;
    std::vector<CVector3> vertices;
};

PreparedPane Prepare(const CDisplayObject* pObject, int nSlot, const CMatrix3& r)
{
    PreparedPane pane;
    pane.nSlot = nSlot;
    for (const CPrimitiveNode* pNode = pObject->m_pNext; pNode; pNode = pNode->m_pNext)
    {
        const CPrimitive* p = pNode->m_pPrimitive;
        if (!p)
            continue;
        PreparedPane::Primitive prim{static_cast<GLenum>(p->m_nMode),
                                     {static_cast<float>(p->m_vColour.x),
                                      static_cast<float>(p->m_vColour.y),
                                      static_cast<float>(p->m_vColour.z)},
                                     r * p->m_vNormal,
                                     pane.vertices.size(),
                                     0};
        for (const CVertexNode* q = p->m_pVertexHead ? p->m_pVertexHead->m_pNext : nullptr; q;
             q = q->m_pNext)
            pane.vertices.push_back(r * q->m_v);
        prim.last = pane.vertices.size();
        pane.primitives.push_back(prim);
    }
    return pane;
}

void DrawPrepared(CHalvrenView& v, const std::vector<PreparedPane>& panes, const char* leftTitle)
{
    glDisable(GL_LIGHTING);
    for (const PreparedPane& pane : panes)
    {
        v.SetupObjectPane(pane.nSlot, v.m_dObjectDistanceCm);
        glColor3f(1.0f, 1.0f, 1.0f);
        for (const PreparedPane::Primitive& p : pane.primitives)
        {
            glBegin(p.mode);
            glColor3f(p.colour[0], p.colour[1], p.colour[2]);
            glNormal3d(p.normal.x, p.normal.y, p.normal.z);
            for (std::size_t i = p.first; i < p.last; ++i)
                glVertex3d(pane.vertices[i].x, pane.vertices[i].y, pane.vertices[i].z);
            glEnd();
        }
    }
    v.SetupPane(PANE_RIGHT, "Recovered Object");
    v.SetupPane(PANE_LEFT, leftTitle);
    v.SetupPane(PANE_TOP, "2D Image");
}

const std::pair<int, int> SIZES[] = {{1024, 768}, {1920, 1080}};
} // namespace

int main()
{
    const int rounds = bench::Rounds(300);
    for (const auto& size : SIZES)
    {
        HeadlessSession session(bench::Window(size.first, size.second));
        CHalvrenView& v = *session.View();
        // The first trial of the built-in list, as the state machine sets it up; standard sides.
        v.m_nMode = MODE_SET_1;
        v.m_nTrial = 0;
        v.SetUpTrialExample(*v.m_arrTrials[0]);
        const std::vector<PreparedPane> panes = {
            Prepare(v.m_pOriginalMesh, PANE_TOP, v.m_matStart),
            Prepare(v.m_pOriginalMesh, PANE_LEFT, v.m_matObjectRot[0]),
            Prepare(v.m_pRecoveredMesh, PANE_RIGHT, v.m_matObjectRot[1]),
        };
        const char* const leftTitle = "Original Object 1-1";
        bench::ComparePaint(
            "1", "MODE_SET_1", size.first, size.second, [&v]() { v.DrawRecoveryExampleScene(); },
            [&v, &panes, leftTitle]() { DrawPrepared(v, panes, leftTitle); }, 0.0, rounds);
    }
    return 0;
}
