// An examples file (.hvx): real-object examples of the user's own, each a mesh, the points of an
// image of it and the cloud recovered from that image, with the start orientation and the units
// of the mesh and the cloud. The file is TOML; the paths in it are relative to the file.
//
//     [[example]]
//     mesh = "vase.ply"            # PLY, OBJ, STL, OFF, glTF ... (whatever Assimp reads)
//     image = "vase-view.png"      # its bright pixels are the image points
//     # image_points = "vase.txt"  # or the points themselves, "x y" in pixels per line
//     cloud = "vase-cloud.ply"     # PLY or OBJ vertices, or "x y z" per line (.txt, .xyz)
//     rotation = [30, -20, 0]      # degrees about x, y and z
//     units = "cm"                 # "mm", "cm" or "m"
//     # image_offset = [x, y]      # cm on the image plane; image_scale = [sx, sy] cm a pixel
#pragma once

#include "geometry/matrix3.h"
#include "geometry/vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct UserExample
{
    // The mesh in cm about its vertex centroid, laid out for flat shading (geometry/flat_mesh.h):
    // vertices shared where triangles meet, three indices a triangle whose last carries the
    // triangle's own normal, ready for OpenGL's vertex arrays.
    std::vector<float> arrPositions; // x, y, z a vertex
    std::vector<float> arrNormals;   // x, y, z a vertex
    std::vector<std::uint32_t> arrIndices;
    std::size_t nTriangles = 0;
    int nSolid = 0;       // +1, -1: a closed surface, its counter-clockwise sides out or in
    float fRadius = 0.0f; // the largest distance of a vertex from the centroid, in cm
    // The image points in pixels, rows growing downward.
    std::vector<double> arrImagePoints; // x0, y0, x1, y1 ...
    bool bImagePlaced = false;          // image_offset and image_scale were given
    double dImageOffset[2] = {0.0, 0.0};
    double dImageScale[2] = {1.0, 1.0};
    // The recovered cloud in cm about its centroid.
    std::vector<float> arrCloud;
    CMatrix3 matStart;
    double dCmPerUnit = 1.0;
};

using UserExampleSet = std::vector<UserExample>;

struct FlatShadedMesh;
// Puts a mesh laid out for flat shading (geometry/flat_mesh.h) into the example: its vertices,
// normals and indices, whether it closes round a solid, and its radius.
void SetExampleMesh(UserExample* pExample, FlatShadedMesh&& mesh);

// Reads and checks the whole examples file at 'path' with everything it names. Returns false
// with *pError set (the file, the example and the reason, the reading library's own words
// included) for a file refused; *pSet is then left as it was.
bool ReadExamplesFile(const std::string& path, UserExampleSet* pSet, std::string* pError);

// Whether 'name' ends in ".hvx", in any case.
bool IsExamplesFileName(const std::string& name);
