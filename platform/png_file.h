// PNG files of frames: 8-bit RGB pictures with text chunks that say how the frame was made.
// Host-neutral (libpng only): the headless host writes its swapped frames with it, the view its
// screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using PngText = std::vector<std::pair<std::string, std::string>>;

// A picture as the program holds frames: RGBA, 4 bytes a pixel, rows top-down.
struct PngPicture
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<std::uint8_t> rgba;
};

// Encodes nWidth x nHeight pixels of 'rgba' (rows top-down, alpha dropped) as a PNG with one
// tEXt chunk per entry of 'text', into *pBytes. False with a reason in *pError.
bool EncodePng(int nWidth, int nHeight, const std::vector<std::uint8_t>& rgba, const PngText& text,
               std::string* pBytes, std::string* pError);

// Reads a PNG file: its pixels as RGBA and its text chunks (pText may be null).
bool DecodePng(const std::string& path, PngPicture* pPicture, PngText* pText, std::string* pError);
