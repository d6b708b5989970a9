#include "geometry/display_object.h"

CPrimitive::CPrimitive() : m_pVertexHead(new CVertexNode) {}

CPrimitive::~CPrimitive()
{
    CVertexNode* p = m_pVertexHead;
    while (p)
    {
        CVertexNode* pNext = p->m_pNext;
        delete p;
        p = pNext;
    }
}

CPrimitiveNode::~CPrimitiveNode() { delete m_pPrimitive; }

CDisplayObject::~CDisplayObject() { Clear(); }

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
    m_pPrimitive = nullptr;
}
