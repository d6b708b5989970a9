// What a person would see in a frame: bounding boxes of lit pixels, and colour probes.
#pragma once

#include "platform/headless/headless_host.h"

#include <algorithm>

struct PixelBox
{
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
    int count = 0;
    bool Empty() const { return count == 0; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    double CentreX() const { return (left + right) / 2.0; }
};

// The image points' red, and the cloud's and the titles' pure white.
inline bool IsRed(const HeadlessFrame::Rgb& c) { return c.r > 200 && c.g < 60 && c.b < 60; }
inline bool IsPureWhite(const HeadlessFrame::Rgb& c)
{
    return c.r == 255 && c.g == 255 && c.b == 255;
}

// Pixels whose brightest channel exceeds 'threshold', within the given region.
inline PixelBox LitBox(const HeadlessFrame& frame, int threshold = 128, int x0 = 0, int y0 = 0,
                       int x1 = -1, int y1 = -1)
{
    if (x1 < 0)
        x1 = frame.nWidth - 1;
    if (y1 < 0)
        y1 = frame.nHeight - 1;
    PixelBox box;
    box.left = frame.nWidth;
    box.top = frame.nHeight;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const auto c = frame.At(x, y);
            if (std::max({c.r, c.g, c.b}) > threshold)
            {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
        }
    if (box.count == 0)
        box = PixelBox{};
    return box;
}
