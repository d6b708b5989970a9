// The module's movies: RGBA frames scaled to YUV 4:2:0 with libswscale, encoded as H.264 by
// libavcodec (libx264) and muxed into MP4 by libavformat, into the file the program names (a
// temporary one of its own, which it puts in place once the movie is complete).
#include "platform/media/media_parts.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string AvError(int nError)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    // The result can be ignored: for a code it does not know, av_strerror still fills in a generic
    // text.
    av_strerror(nError, text, sizeof text);
    return text;
}

// One object makes one movie: Open, then Add for each frame, then Finish. pFormat stays set after
// Finish, so a second Open is refused.
class CMovieEncoder final : public media::IMovieEncoder
{
public:
    std::string strWrite; // the file written
    std::string strShown; // its name in messages
    AVFormatContext* pFormat = nullptr;
    AVCodecContext* pCodec = nullptr;
    AVStream* pStream = nullptr;
    SwsContext* pScale = nullptr;
    AVFrame* pFrame = nullptr;
    AVPacket* pPacket = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    // The next frame's time stamp, counted in frames.
    std::int64_t nNext = 0;
    // Set from the header being written until the trailer is; Add and Finish refuse to run without
    // it.
    bool bHeaderWritten = false;

    // Copes with an Open that stopped half-way, as the FFmpeg free functions used here accept
    // null. The output is closed before the context that holds it is freed. No trailer is written
    // here, so a movie dropped before Finish stays incomplete.
    ~CMovieEncoder() override
    {
        av_packet_free(&pPacket);
        av_frame_free(&pFrame);
        sws_freeContext(pScale);
        avcodec_free_context(&pCodec);
        if (pFormat)
        {
            if (pFormat->pb)
                avio_closep(&pFormat->pb);
            avformat_free_context(pFormat);
        }
    }

    // Sends one frame (null: the end) and writes every packet the encoder has ready.
    bool Encode(AVFrame* pIn, std::string* pError)
    {
        int r = avcodec_send_frame(pCodec, pIn);
        if (r < 0)
        {
            *pError = "the encoder took no frame: " + AvError(r);
            return false;
        }
        // The encoder may hold frames back, so one frame sent can give no packet or several.
        // EAGAIN means it wants more input, EOF that the flush is complete.
        for (;;)
        {
            r = avcodec_receive_packet(pCodec, pPacket);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
            {
                *pError = "the encoder failed: " + AvError(r);
                return false;
            }
            // The muxer may have changed the stream's time base when the header was written. At 25
            // frames a second and a stream base of 1/12800, stamp 3 becomes 3 * 12800 / 25 = 1536.
            av_packet_rescale_ts(pPacket, pCodec->time_base, pStream->time_base);
            pPacket->stream_index = pStream->index;
            // This call takes over the packet's data and leaves pPacket blank, ready for the next
            // receive.
            r = av_interleaved_write_frame(pFormat, pPacket);
            if (r < 0)
            {
                *pError = "cannot write " + strShown + ": " + AvError(r);
                return false;
            }
        }
    }

    bool Open(const std::string& path, const std::string& shown, int nWidth, int nHeight, int nFps,
              std::string* pError) override;
    bool Add(const std::uint8_t* pRgba, std::size_t nBytes, int nWidth, int nHeight,
             std::string* pError) override;
    bool Finish(std::string* pError) override;
};

bool CMovieEncoder::Open(const std::string& path, const std::string& shown, int nWidth, int nHeight,
                         int nFps, std::string* pError)
{
    // The parameters nWidth and nHeight hide the members of the same name; 'd' reaches the
    // members.
    CMovieEncoder& d = *this;
    if (d.pFormat)
    {
        *pError = "the movie is open already";
        return false;
    }
    d.strWrite = path;
    d.strShown = shown;
    // Clearing the lowest bit rounds down to even: 641 becomes 640, and 1 becomes 0, which the
    // check below refuses.
    d.nWidth = nWidth & ~1;
    d.nHeight = nHeight & ~1;
    if (d.nWidth <= 0 || d.nHeight <= 0 || nFps <= 0)
    {
        *pError = "there is no frame to make a movie of";
        return false;
    }

    // The encoder's statistics are not for the user; its errors come back as messages.
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* pEncoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!pEncoder)
    {
        *pError = "this system's libavcodec has no H.264 encoder";
        return false;
    }
    int r = avformat_alloc_output_context2(&d.pFormat, nullptr, "mp4", d.strWrite.c_str());
    if (r < 0 || !d.pFormat)
    {
        *pError = "no MP4 muxer: " + AvError(r);
        return false;
    }
    d.pStream = avformat_new_stream(d.pFormat, nullptr);
    d.pCodec = avcodec_alloc_context3(pEncoder);
    d.pFrame = av_frame_alloc();
    d.pPacket = av_packet_alloc();
    if (!d.pStream || !d.pCodec || !d.pFrame || !d.pPacket)
    {
        *pError = "out of memory";
        return false;
    }
    d.pCodec->width = d.nWidth;
    d.pCodec->height = d.nHeight;
    d.pCodec->time_base = AVRational{1, nFps};
    d.pCodec->framerate = AVRational{nFps, 1};
    d.pCodec->pix_fmt = AV_PIX_FMT_YUV420P;
    // At most one second of frames from one key frame to the next, which keeps seeking quick.
    d.pCodec->gop_size = nFps;
    d.pCodec->max_b_frames = 2;
    // The muxer wants the codec's headers once, outside the packets; the flag has to be set before
    // the codec is opened.
    if (d.pFormat->oformat->flags & AVFMT_GLOBALHEADER)
        d.pCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Line drawings on black: a high quality, so thin edges stay as they are drawn.
    av_opt_set(d.pCodec->priv_data, "preset", "medium", 0);
    // A lower crf means less loss. The results of both settings are ignored, so an encoder without
    // these options goes on with its own.
    av_opt_set(d.pCodec->priv_data, "crf", "12", 0);
    r = avcodec_open2(d.pCodec, pEncoder, nullptr);
    if (r < 0)
    {
        *pError = "cannot start the H.264 encoder: " + AvError(r);
        return false;
    }
    // Copied after avcodec_open2, since opening the encoder is what produces the global headers
    // the muxer needs.
    avcodec_parameters_from_context(d.pStream->codecpar, d.pCodec);
    d.pStream->time_base = d.pCodec->time_base;
    d.pStream->avg_frame_rate = d.pCodec->framerate;

    d.pFrame->format = d.pCodec->pix_fmt;
    d.pFrame->width = d.nWidth;
    d.pFrame->height = d.nHeight;
    r = av_frame_get_buffer(d.pFrame, 0);
    if (r < 0)
    {
        *pError = "out of memory";
        return false;
    }
    // Both sizes are the same, so only the pixel format changes.
    d.pScale = sws_getContext(
        d.nWidth, d.nHeight, AV_PIX_FMT_RGBA, d.nWidth, d.nHeight, AV_PIX_FMT_YUV420P,
        SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!d.pScale)
    {
        *pError = "cannot convert the frames to YUV";
        return false;
    }
    // Opened once the encoder and scaler are ready, so a failure in setting them up leaves the
    // file's contents alone.
    r = avio_open(&d.pFormat->pb, d.strWrite.c_str(), AVIO_FLAG_WRITE);
    if (r < 0)
    {
        *pError = "cannot write " + d.strShown + ": " + AvError(r);
        return false;
    }
    r = avformat_write_header(d.pFormat, nullptr);
    if (r < 0)
    {
        *pError = "cannot write " + d.strShown + ": " + AvError(r);
        return false;
    }
    d.bHeaderWritten = true;
    return true;
}

bool CMovieEncoder::Add(const std::uint8_t* pRgba, std::size_t nBytes, int nWidth, int nHeight,
                        std::string* pError)
{
    if (!bHeaderWritten)
    {
        *pError = "the movie is not open";
        return false;
    }
    CMovieEncoder& d = *this;
    // The frame may exceed the movie's size, but its bytes must match its own size: 641 x 481
    // needs 641 * 481 * 4 = 1233284 bytes, of which 640 x 480 pixels are used.
    if (nWidth < d.nWidth || nHeight < d.nHeight ||
        nBytes != static_cast<std::size_t>(nWidth) * nHeight * 4)
    {
        *pError = "a frame of another size than the movie's";
        return false;
    }
    // The encoder may still hold a reference to the last picture's buffers; this gives the frame
    // new ones then, so that a waiting picture is not overwritten.
    int r = av_frame_make_writable(d.pFrame);
    if (r < 0)
    {
        *pError = "out of memory";
        return false;
    }
    const std::uint8_t* src[1] = {pRgba};
    // The stride is that of the caller's full rows, so a surplus last column is stepped over; a
    // surplus last row is left out by passing d.nHeight.
    const int stride[1] = {nWidth * 4};
    sws_scale(d.pScale, src, stride, 0, d.nHeight, d.pFrame->data, d.pFrame->linesize);
    // In units of 1/nFps seconds: at 25 frames a second, stamp 50 is shown at 2 s.
    d.pFrame->pts = d.nNext++;
    return d.Encode(d.pFrame, pError);
}

bool CMovieEncoder::Finish(std::string* pError)
{
    if (!bHeaderWritten)
    {
        *pError = "the movie is not open";
        return false;
    }
    CMovieEncoder& d = *this;
    // The frames the encoder held back must be in the file before the trailer, which completes the
    // index.
    if (!d.Encode(nullptr, pError))
        return false;
    int r = av_write_trailer(d.pFormat);
    // Closing here lets a late write error be reported; avio_closep also nulls the pointer, so the
    // destructor does not close it again.
    if (r >= 0)
        r = avio_closep(&d.pFormat->pb);
    if (r < 0)
    {
        *pError = "cannot write " + d.strShown + ": " + AvError(r);
        return false;
    }
    d.bHeaderWritten = false;
    return true;
}
} // namespace

std::unique_ptr<media::IMovieEncoder> NewMovieEncoder()
{
    return std::make_unique<CMovieEncoder>();
}
