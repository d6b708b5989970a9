/*
 * Allocates and frees the lists behind a display object and keeps a census that constructors raise
 * and destructors lower. Freeing runs level by level: Clear deletes the primitive nodes, each of
 * these its primitive, and that its vertex nodes. The census has no lock, so objects must not be
 * made or destroyed on several threads at once.
 */
#include "geometry/display_object.h"

#include <new>

namespace
{
DisplayObjectCensus g_census;
} // namespace

CVertexNode::CVertexNode()
{
    ++g_census.nVertexNodes;
}

CVertexNode::CVertexNode(const CVector3& v) : m_v(v)
{
    ++g_census.nVertexNodes;
}

CVertexNode::~CVertexNode()
{
    --g_census.nVertexNodes;
}

CPrimitive::CPrimitive()
{
    ++g_census.nPrimitives;
}

CPrimitive::~CPrimitive()
{
    CVertexNode* p = m_pVertexHead;
    while (p)
    {
        CVertexNode* pNext = p->m_pNext;
        delete p;
        p = pNext;
    }
    --g_census.nPrimitives;
}

CPrimitive* CPrimitive::Create(int nMode, const CVector3& vColour, const CVector3& vNormal,
                               const CVector3* pVertices, int nVertices)
{
    CPrimitive* pPrimitive = new (std::nothrow) CPrimitive;
    if (!pPrimitive)
        return nullptr;
    pPrimitive->m_nMode = nMode;
    pPrimitive->m_vColour = vColour;
    pPrimitive->m_vNormal = vNormal;
    pPrimitive->m_pVertexHead = new (std::nothrow) CVertexNode;
    CVertexNode* pTail = pPrimitive->m_pVertexHead;
    // A failed allocation, the sentinel's included, leaves pTail null and ends the loop. Three
    // points make four vertex nodes; none make the sentinel alone.
    for (int i = 0; pTail && i < nVertices; ++i)
    {
        pTail->m_pNext = new (std::nothrow) CVertexNode(pVertices[i]);
        pTail = pTail->m_pNext;
    }
    if (!pTail)
    {
        // The primitive owns whatever part of the vertex list was made.
        delete pPrimitive;
        return nullptr;
    }
    return pPrimitive;
}

CPrimitiveNode::CPrimitiveNode()
{
    ++g_census.nPrimitiveNodes;
}

CPrimitiveNode::~CPrimitiveNode()
{
    delete m_pPrimitive;
    --g_census.nPrimitiveNodes;
}

CDisplayObject::~CDisplayObject()
{
    Clear();
}

void CDisplayObject::Clear()
{
    // Iterative, so that a long list cannot overflow the stack.
    CPrimitiveNode* p = m_pNext;
    m_pNext = nullptr;
    while (p)
    {
        CPrimitiveNode* pNext = p->m_pNext;
        delete p;
        p = pNext;
    }
    delete m_pPrimitive; // the head never holds one, but if it did it is ours
    // Must be null again: after ~CDisplayObject has called Clear, the base destructor deletes
    // m_pPrimitive once more.
    m_pPrimitive = nullptr;
}

int CDisplayObject::PrimitiveCount() const
{
    int n = 0;
    for (const CPrimitiveNode* p = m_pNext; p; p = p->m_pNext)
        if (p->m_pPrimitive)
            ++n;
    return n;
}

DisplayObjectCensus CDisplayObject::Census()
{
    return g_census;
}
