// Movies of swapped frames: H.264 in MP4 through libavcodec and libavformat, at a fixed rate.
#pragma once

#include "platform/headless/headless_host.h"

#include <memory>
#include <string>

class CMovieWriter
{
public:
    CMovieWriter();
    ~CMovieWriter();
    CMovieWriter(const CMovieWriter&) = delete;
    CMovieWriter& operator=(const CMovieWriter&) = delete;

    // Starts a movie of nWidth x nHeight frames (odd sizes lose their last column or row, as
    // H.264's 4:2:0 needs even ones), nFps frames a second. It is written as every file the
    // program makes (WriteFileSafely's rules: beside 'path', put in place by Finish, a link at
    // 'path' kept), so a movie that fails leaves nothing behind. False with a reason.
    bool Open(const std::string& path, int nWidth, int nHeight, int nFps, std::string* pError);
    // One frame of the host's size (RGBA, rows top-down).
    bool Add(const HeadlessFrame& frame, std::string* pError);
    // Flushes the encoder, writes the file's index and moves the movie to its path.
    bool Finish(std::string* pError);

private:
    struct Impl;
    std::unique_ptr<Impl> m_p;
};
