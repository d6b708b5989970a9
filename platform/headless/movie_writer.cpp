#include "platform/headless/movie_writer.h"

#include "platform/media_loader.h"

struct CMovieWriter::Impl
{
    std::unique_ptr<media::IMovieEncoder> pEncoder;
};

CMovieWriter::CMovieWriter() = default;
CMovieWriter::~CMovieWriter() = default;

bool CMovieWriter::Open(const std::string& path, int nWidth, int nHeight, int nFps,
                        std::string* pError)
{
    m_p.reset();
    std::string why;
    const media::Module* pModule = MediaModule(&why);
    if (!pModule)
    {
        *pError = "cannot make movies: " + why;
        return false;
    }
    auto p = std::make_unique<Impl>();
    p->pEncoder = pModule->NewMovieEncoder();
    if (!p->pEncoder->Open(path, nWidth, nHeight, nFps, pError))
        return false;
    m_p = std::move(p);
    return true;
}

bool CMovieWriter::Add(const HeadlessFrame& frame, std::string* pError)
{
    if (!m_p)
    {
        *pError = "the movie is not open";
        return false;
    }
    return m_p->pEncoder->Add(frame.rgba.data(), frame.rgba.size(), frame.nWidth, frame.nHeight,
                              pError);
}

bool CMovieWriter::Finish(std::string* pError)
{
    if (!m_p)
    {
        *pError = "the movie is not open";
        return false;
    }
    const bool bDone = m_p->pEncoder->Finish(pError);
    m_p.reset();
    return bDone;
}
