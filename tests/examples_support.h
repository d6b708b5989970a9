// Examples files and the meshes, images and clouds they name, written into a scratch folder.
#pragma once

#include "cli_support.h"
#include "platform/headless/png_writer.h"

#include <string>
#include <utility>
#include <vector>

namespace examples
{
// A flat square 'side' units on a side facing the viewer (z constant), centred at (cx, cy, cz),
// as two triangles counter-clockwise seen from +z.
inline std::string SquarePly(double side, double cx = 0.0, double cy = 0.0, double cz = 0.0)
{
    const double h = side / 2;
    std::string s = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\n"
                    "property float y\nproperty float z\nelement face 2\n"
                    "property list uchar int vertex_indices\nend_header\n";
    const double corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (const auto& c : corners)
        s += std::to_string(cx + c[0]) + " " + std::to_string(cy + c[1]) + " " +
             std::to_string(cz) + "\n";
    return s + "3 0 1 2\n3 0 2 3\n";
}

// Only vertices: a point cloud to the mesh library, and a mesh without triangles.
inline std::string PointsPly(const std::vector<std::vector<double>>& points)
{
    std::string s = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(points.size()) +
                    "\nproperty float x\nproperty float y\nproperty float z\nend_header\n";
    for (const auto& p : points)
        s += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
    return s;
}

// A black PNG with the given pixels white.
inline std::string WriteImage(const cli::TempDir& dir, const std::string& name, int width,
                              int height, const std::vector<std::pair<int, int>>& bright)
{
    HeadlessFrame frame;
    frame.nWidth = width;
    frame.nHeight = height;
    frame.bHasPixels = true;
    frame.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (const auto& [x, y] : bright)
        for (int k = 0; k < 3; ++k)
            frame.rgba[(static_cast<std::size_t>(y) * width + x) * 4 + k] = 255;
    const std::string path = dir.Path() + "/" + name;
    std::string error;
    EXPECT_TRUE(WritePng(path, frame, {}, &error)) << error;
    return path;
}

// One [[example]] table from its lines.
inline std::string Example(const std::vector<std::string>& lines)
{
    std::string s = "[[example]]\n";
    for (const std::string& line : lines)
        s += line + "\n";
    return s;
}
} // namespace examples
