/*
 * Encodes frames into a movie in a temporary file, which takes the target name once the encoder
 * has finished. Open builds its state in a local Impl and stores it in m_p last, so m_p is set
 * just while a movie is open, and Add and Finish refuse to run without it.
 */
#include "platform/headless/movie_writer.h"

#include "platform/media_loader.h"
#include "platform/safe_write.h"

struct CMovieWriter::Impl
{
    // The movie is written as every file the program makes: into a temporary file beside it,
    // put in place once complete (a link at the name is kept, a folder there refused).
    CSafeFile file;
    std::string strPath;
    // Declared after file, so it is destroyed before it.
    std::unique_ptr<media::IMovieEncoder> pEncoder;
};

CMovieWriter::CMovieWriter() = default;
CMovieWriter::~CMovieWriter() = default;

bool CMovieWriter::Open(const std::string& path, int nWidth, int nHeight, int nFps,
                        std::string* pError)
{
    // An unfinished movie is dropped first, so a failed Open leaves the writer closed.
    m_p.reset();
    std::string why;
    const media::Module* pModule = MediaModule(&why);
    if (!pModule)
    {
        *pError = "cannot make movies: " + why;
        return false;
    }
    auto p = std::make_unique<Impl>();
    SafeWriteError writeError;
    if (!p->file.Begin(path, &writeError))
    {
        *pError = "cannot write " + path + ": " + writeError.strDetail;
        return false;
    }
    p->strPath = path;
    p->pEncoder = pModule->NewMovieEncoder();
    if (!p->pEncoder->Open(p->file.TempPath(), path, nWidth, nHeight, nFps, pError))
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
    // Taken out of m_p, so the writer is closed afterwards even on failure. The encoder must
    // finish before Commit puts the file in place.
    std::unique_ptr<Impl> p = std::move(m_p);
    if (!p->pEncoder->Finish(pError))
        return false;
    SafeWriteError writeError;
    if (!p->file.Commit(&writeError))
    {
        *pError = "cannot write " + p->strPath + ": " + writeError.strDetail;
        return false;
    }
    return true;
}
