// A display object: a singly linked list of OpenGL primitives (mode, colour, normal, vertices)
// drawn every frame under the object's current rotation. The head has the shape of a node with
// no primitive; each primitive's vertices follow a sentinel node whose position is never used.
// A display object owns everything reachable from it.
#pragma once

#include "geometry/vector3.h"

class CVertexNode
{
public:
    CVector3 m_v;
    CVertexNode* m_pNext = nullptr;
};

class CPrimitive
{
public:
    CPrimitive();
    ~CPrimitive();
    CPrimitive(const CPrimitive&) = delete;
    CPrimitive& operator=(const CPrimitive&) = delete;

    int m_nMode = 0;
    CVector3 m_vColour;
    CVector3 m_vNormal;
    CVertexNode* m_pVertexHead; // sentinel
};

class CPrimitiveNode
{
public:
    CPrimitiveNode() = default;
    ~CPrimitiveNode();
    CPrimitiveNode(const CPrimitiveNode&) = delete;
    CPrimitiveNode& operator=(const CPrimitiveNode&) = delete;

    CPrimitive* m_pPrimitive = nullptr;
    CPrimitiveNode* m_pNext = nullptr;
};

// The head of the list: m_pPrimitive stays null, m_pNext is the first node (null when empty).
class CDisplayObject : public CPrimitiveNode
{
public:
    CDisplayObject() = default;
    ~CDisplayObject();
    // Releases every node, primitive and vertex node; the object is empty afterwards.
    void Clear();
};
