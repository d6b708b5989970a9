// PNG files of swapped frames, with text chunks that say how the frame was made.
#pragma once

#include "platform/headless/headless_host.h"
#include "platform/png_file.h"

#include <string>

// Writes 'frame' as an 8-bit RGB PNG with one tEXt chunk per entry of 'text', through
// WriteFileSafely (platform/safe_write.h): a file that is not a regular one is refused, and a
// failed write leaves nothing behind. False with a reason in *pError.
bool WritePng(const std::string& path, const HeadlessFrame& frame, const PngText& text,
              std::string* pError);

// Reads back a PNG written by WritePng (tests): its pixels and text chunks.
bool ReadPng(const std::string& path, HeadlessFrame* pFrame, PngText* pText, std::string* pError);
