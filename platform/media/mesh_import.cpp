// The module's mesh files: whatever Assimp reads (PLY, OBJ, STL, OFF, glTF ...), flattened into
// triangles or points.
#include "platform/media/media_parts.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace
{
// The root is depth 0, so a node at depth 256 is still read and one at 257 gives TooDeep; this
// bounds the recursion.
constexpr int MAX_DEPTH = 256;

media::MeshPoint Point(const aiVector3D& v)
{
    return media::MeshPoint{v.x, v.y, v.z};
}

// The triangles of every mesh that a node of the scene shows, in the scene's space (each
// node's transform applied), and the vertices of those meshes.
media::ImportStatus CollectTriangles(const aiScene* pScene, const aiNode* pNode,
                                     const aiMatrix4x4& parent, std::size_t nMaxTriangles,
                                     media::ImportedMesh* pMesh, int nDepth)
{
    if (nDepth > MAX_DEPTH)
        return media::ImportStatus::TooDeep;
    // With the parent on the left, a vertex goes through this node's own transform first and then
    // through those of its ancestors.
    const aiMatrix4x4 transform = parent * pNode->mTransformation;
    for (unsigned i = 0; i < pNode->mNumMeshes; ++i)
    {
        if (pNode->mMeshes[i] >= pScene->mNumMeshes)
            continue;
        const aiMesh* pPart = pScene->mMeshes[pNode->mMeshes[i]];
        // Appended once per node that shows the mesh, so a mesh shown by two nodes gives its
        // vertices twice, each time in that node's place.
        for (unsigned v = 0; v < pPart->mNumVertices; ++v)
            pMesh->vertices.push_back(Point(transform * pPart->mVertices[v]));
        for (unsigned f = 0; f < pPart->mNumFaces; ++f)
        {
            const aiFace& face = pPart->mFaces[f];
            // Triangulation splits polygons but leaves points and lines as faces of one or two
            // indices; these are passed over.
            if (face.mNumIndices != 3)
                continue;
            // Checked before a triangle is added, over the total from all nodes so far: with a
            // limit of 2, six corners give 6 / 3 = 2 and the third triangle is refused.
            if (pMesh->corners.size() / 3 >= nMaxTriangles)
                return media::ImportStatus::TooManyTriangles;
            for (int k = 0; k < 3; ++k)
            {
                const unsigned nIndex = face.mIndices[k];
                if (nIndex >= pPart->mNumVertices)
                {
                    pMesh->strError = "a face names a vertex the mesh does not have";
                    return media::ImportStatus::Unreadable;
                }
                pMesh->corners.push_back(Point(transform * pPart->mVertices[nIndex]));
            }
        }
    }
    for (unsigned c = 0; c < pNode->mNumChildren; ++c)
    {
        const media::ImportStatus status = CollectTriangles(pScene, pNode->mChildren[c], transform,
                                                            nMaxTriangles, pMesh, nDepth + 1);
        // The first failure ends the whole walk; what was collected up to then stays in pMesh.
        if (status != media::ImportStatus::Ok)
            return status;
    }
    return media::ImportStatus::Ok;
}
} // namespace

media::ImportStatus ImportMesh(const std::string& path, media::ImportWhat what,
                               std::size_t nMaxTriangles, media::ImportedMesh* pMesh)
{
    // The importer owns the scene and frees it on return, so the results are copied into pMesh.
    Assimp::Importer importer;
    const bool bTriangles = what == media::ImportWhat::Triangles;
    const aiScene* pScene = importer.ReadFile(path, bTriangles ? aiProcess_Triangulate : 0u);
    if (!pScene)
    {
        pMesh->strError = importer.GetErrorString();
        return media::ImportStatus::Unreadable;
    }
    if (bTriangles)
        return pScene->mRootNode ? CollectTriangles(pScene, pScene->mRootNode, aiMatrix4x4(),
                                                    nMaxTriangles, pMesh, 0)
                                 : media::ImportStatus::Ok;
    // Points are taken from the mesh list without walking the nodes, so no transform and no
    // triangle limit applies, and corners is left alone.
    for (unsigned m = 0; m < pScene->mNumMeshes; ++m)
        for (unsigned v = 0; v < pScene->mMeshes[m]->mNumVertices; ++v)
            pMesh->vertices.push_back(Point(pScene->mMeshes[m]->mVertices[v]));
    return media::ImportStatus::Ok;
}
