// A display object: a singly linked list of OpenGL primitives (mode, colour, normal, vertices)
// drawn every frame under the object's current rotation. The head has the shape of a node with
// no primitive; each primitive's vertices follow a sentinel node whose position is never used,
// and are copies, so a display object refers to nothing outside itself.
//
// A display object owns every node, primitive and vertex node reachable from it and releases
// them when it is cleared or destroyed. The three node classes count their live instances, so
// that a test can see that a rebuild releases what the previous build made.
#pragma once

#include "geometry/vector3.h"

class CVertexNode
{
public:
    CVertexNode();
    explicit CVertexNode(const CVector3& v);
    ~CVertexNode();
    CVertexNode(const CVertexNode&) = delete;
    CVertexNode& operator=(const CVertexNode&) = delete;

    CVector3 m_v;
    CVertexNode* m_pNext = nullptr;
};

class CPrimitive
{
public:
    CPrimitive();
    ~CPrimitive(); // releases the sentinel and every vertex node after it
    CPrimitive(const CPrimitive&) = delete;
    CPrimitive& operator=(const CPrimitive&) = delete;

    // A primitive whose vertex list is a sentinel followed by copies of the nVertices points at
    // pVertices, in order. Null when memory runs out; nothing stays allocated then.
    static CPrimitive* Create(int nMode, const CVector3& vColour, const CVector3& vNormal,
                              const CVector3* pVertices, int nVertices);

    int m_nMode = 0;
    CVector3 m_vColour;
    CVector3 m_vNormal;
    CVertexNode* m_pVertexHead = nullptr; // sentinel; the vertices follow through m_pNext
};

class CPrimitiveNode
{
public:
    CPrimitiveNode();
    ~CPrimitiveNode(); // releases this node's primitive; the list's owner releases the successors
    CPrimitiveNode(const CPrimitiveNode&) = delete;
    CPrimitiveNode& operator=(const CPrimitiveNode&) = delete;

    CPrimitive* m_pPrimitive = nullptr;
    CPrimitiveNode* m_pNext = nullptr;
};

// How many node objects of each kind are alive in the whole program.
struct DisplayObjectCensus
{
    long nPrimitiveNodes = 0; // display object heads included
    long nPrimitives = 0;
    long nVertexNodes = 0; // sentinels included
};

// The head of the list: m_pPrimitive stays null, m_pNext is the first node (null when empty).
class CDisplayObject : public CPrimitiveNode
{
public:
    CDisplayObject() = default;
    ~CDisplayObject();
    // Releases every node, primitive and vertex node; the object is empty afterwards.
    void Clear();
    // The number of primitives in the list.
    int PrimitiveCount() const;

    static DisplayObjectCensus Census();
};
