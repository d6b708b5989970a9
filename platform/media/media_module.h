// Movies, vector figures and mesh files need large libraries (libavcodec with its codecs,
// gl2ps, Assimp) that a presentation never uses: linked into the program they would be loaded
// and relocated at every start, some ninety libraries of them. They live in a module of their
// own, halvren-media.so, which the program loads the first time one of them is asked for
// (platform/media_loader.h). The module uses nothing of the program's; both sides are built
// together, so plain C++ types cross between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media
{
// Raised whenever the table below or a type in it changes, so that a stale module is refused.
constexpr int MODULE_VERSION = 1;

// A movie of RGBA frames: H.264 in MP4, at a fixed rate.
class IMovieEncoder
{
public:
    virtual ~IMovieEncoder() = default;
    // Starts a movie of nWidth x nHeight frames (odd sizes lose their last column or row, as
    // H.264's 4:2:0 needs even ones), nFps frames a second, written into the file at 'path'
    // (one the caller made for it); 'shown' names it in messages. False with a reason.
    virtual bool Open(const std::string& path, const std::string& shown, int nWidth,
                      int nHeight, int nFps, std::string* pError) = 0;
    // One frame, RGBA with rows top-down, at least the movie's size.
    virtual bool Add(const std::uint8_t* pRgba, std::size_t nBytes, int nWidth, int nHeight,
                     std::string* pError) = 0;
    // Flushes the encoder, writes the file's index and closes it.
    virtual bool Finish(std::string* pError) = 0;
};

enum class FigureFormat
{
    Svg,
    Pdf
};

struct MeshPoint
{
    float x, y, z;
};

enum class ImportWhat
{
    Triangles, // the faces, triangulated, of every mesh the scene's nodes show
    Points     // every vertex of every mesh, as stored
};

enum class ImportStatus
{
    Ok,
    Unreadable,       // the library's message in strError
    TooManyTriangles, // more than the limit given
    TooDeep           // nodes nested more than 256 deep
};

struct ImportedMesh
{
    // Triangles: three corners each, in the scene's space (each node's transform applied).
    std::vector<MeshPoint> corners;
    // Triangles: the vertices of the meshes the nodes show, in the scene's space; Points: every
    // vertex of every mesh.
    std::vector<MeshPoint> vertices;
    std::string strError;
};

struct Module
{
    int nVersion;
    std::unique_ptr<IMovieEncoder> (*NewMovieEncoder)();
    // Runs 'paint' (one whole frame drawn into the current OpenGL context, nWidth x nHeight)
    // as often as gl2ps needs to catch all of it, and gives the figure's bytes. False if gl2ps
    // failed.
    bool (*MakeFigure)(FigureFormat format, const std::string& title, const std::string& fileName,
                       int nWidth, int nHeight, const std::function<void()>& paint,
                       std::string* pBytes);
    // Text at the current raster position, nSize points high; only while MakeFigure paints.
    void (*FigureText)(const char* pszText, short nSize);
    // Reads the mesh file at 'path' (already checked to be a regular file).
    ImportStatus (*ImportMesh)(const std::string& path, ImportWhat what, std::size_t nMaxTriangles,
                               ImportedMesh* pMesh);
};
} // namespace media

// The module's one entry point.
extern "C" const media::Module* HalvrenMediaModule();
