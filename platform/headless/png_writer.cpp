/*
 * Converts between a frame in memory and a PNG file: writing encodes to bytes and hands them to
 * the safe file writer, reading decodes and moves the pixels into the frame.
 */
#include "platform/headless/png_writer.h"

#include "platform/safe_write.h"

bool WritePng(const std::string& path, const HeadlessFrame& frame, const PngText& text,
              std::string* pError)
{
    // Encoded whole first: the file is written only once there is all of it to write.
    std::string bytes;
    if (!EncodePng(frame.nWidth, frame.nHeight, frame.rgba, text, &bytes, pError))
        return false;
    SafeWriteError error;
    if (!WriteFileSafely(path, bytes, &error))
    {
        *pError = "cannot write " + path + ": " + error.strDetail;
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, HeadlessFrame* pFrame, PngText* pText, std::string* pError)
{
    // Decoded into a local, so *pFrame keeps its old contents when DecodePng fails.
    PngPicture picture;
    if (!DecodePng(path, &picture, pText, pError))
        return false;
    pFrame->nWidth = picture.nWidth;
    pFrame->nHeight = picture.nHeight;
    pFrame->rgba = std::move(picture.rgba);
    pFrame->bHasPixels = true;
    return true;
}
