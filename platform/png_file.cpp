/*
 * Converts between RGBA frames and PNG through libpng, which reports an error by jumping out of
 * the call instead of returning. The public functions therefore own the buffers, row pointers and
 * libpng structs, and hand raw pointers to small helpers that each set their own jump target. The
 * error handler puts libpng's message in the caller's error string before it jumps. Once both
 * structs exist, success and failure alike come back to the public function, which destroys them.
 */
#include "platform/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
struct FileCloser
{
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng requires that an error handler does not return. The message is copied into the string
// registered when the struct was created, then the jump makes setjmp in the running helper return
// 1.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* pError = static_cast<std::string*>(png_get_error_ptr(png));
    if (pError)
        *pError = message;
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

// Called repeatedly as output is produced; the I/O pointer is the string that WriteStream
// registered.
void AppendToString(png_structp png, png_bytep data, png_size_t nBytes)
{
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), nBytes);
}

// A string needs no flushing, but passing null would select libpng's default, which treats the I/O
// pointer as a FILE.
void FlushNothing(png_structp) {}

// The libpng calls, each in a frame of its own that holds no object with a destructor, so
// that libpng's error jump skips nothing.
bool WriteStream(png_structp png, png_infop info, std::string* pBytes, int w, int h,
                 png_bytep* rows, png_textp chunks, int nChunks)
{
    // Returns 0 when the target is set, and nonzero when an error in a later call jumps back here.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, pBytes, AppendToString, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Text set before png_write_info goes out ahead of the pixels.
    if (nChunks > 0)
        png_set_text(png, info, chunks, nChunks);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

bool ReadHeader(png_structp png, png_infop info, std::FILE* f, int* pWidth, int* pHeight)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, f);
    png_read_info(png, info);
    // These conversions bring the various PNG colour types to 8-bit RGBA, so that a row takes
    // width * 4 bytes, the size DecodePng allocates. They must be requested before
    // png_read_update_info, which applies them to the row layout.
    png_set_strip_16(png);
    png_set_palette_to_rgb(png);
    png_set_gray_to_rgb(png);
    // A picture without alpha gets an opaque 0xFF as the fourth byte of each pixel; existing alpha
    // is kept.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    *pWidth = static_cast<int>(png_get_image_width(png, info));
    *pHeight = static_cast<int>(png_get_image_height(png, info));
    return true;
}

bool ReadBody(png_structp png, png_infop info, png_bytep* rows)
{
    // A new target is needed because the frame that ReadHeader's setjmp belonged to is gone once
    // it returns.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_read_image(png, rows);
    // Reads the chunks after the pixels too, so text stored there is also found.
    png_read_end(png, info);
    return true;
}
} // namespace

bool EncodePng(int nWidth, int nHeight, const std::vector<std::uint8_t>& rgba,
               const PngText& text, std::string* pBytes, std::string* pError)
{
    // The signs are tested before the casts, and the product is formed in size_t. A 2 x 2 frame
    // must hold exactly 16 bytes.
    if (nWidth <= 0 || nHeight <= 0 ||
        rgba.size() != static_cast<std::size_t>(nWidth) * nHeight * 4)
    {
        *pError = "there is no frame to write";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, pError, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
    {
        png_destroy_write_struct(&png, nullptr);
        *pError = "out of memory";
        return false;
    }
    // Rows as RGB, alpha dropped: what the window shows.
    std::vector<png_byte> rgb(static_cast<std::size_t>(nWidth) * nHeight * 3);
    // i counts pixels: pixel 5 is copied from bytes 20-22 to bytes 15-17.
    for (std::size_t i = 0, n = static_cast<std::size_t>(nWidth) * nHeight; i < n; ++i)
    {
        rgb[i * 3] = rgba[i * 4];
        rgb[i * 3 + 1] = rgba[i * 4 + 1];
        rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }
    // The row pointers point into rgb, which must not be resized until the picture is written.
    std::vector<png_bytep> rows(static_cast<std::size_t>(nHeight));
    for (int y = 0; y < nHeight; ++y)
        rows[static_cast<std::size_t>(y)] = rgb.data() + static_cast<std::size_t>(y) * nWidth * 3;
    std::vector<png_text> chunks(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        chunks[i] = png_text{};
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        // png_text has non-const members, hence the casts. The strings belong to 'text', which
        // outlives the encoding.
        chunks[i].key = const_cast<char*>(text[i].first.c_str());
        chunks[i].text = const_cast<char*>(text[i].second.c_str());
        chunks[i].text_length = text[i].second.size();
    }
    // AppendToString only appends, so earlier contents would end up in front of the PNG signature.
    pBytes->clear();
    const bool bEncoded = WriteStream(png, info, pBytes, nWidth, nHeight, rows.data(),
                                      chunks.data(), static_cast<int>(chunks.size()));
    png_destroy_write_struct(&png, &info);
    return bEncoded;
}

bool DecodePng(const std::string& path, PngPicture* pFrame, PngText* pText, std::string* pError)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
    {
        *pError = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, pError, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *pError = "out of memory";
        return false;
    }
    int w = 0;
    int h = 0;
    bool bOk = ReadHeader(png, info, file.get(), &w, &h);
    if (bOk)
    {
        pFrame->nWidth = w;
        pFrame->nHeight = h;
        // For a 3 x 2 picture this is 24 bytes, and row 1 starts at byte 12.
        pFrame->rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
        std::vector<png_bytep> rows(static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y)
            rows[static_cast<std::size_t>(y)] = pFrame->rgba.data() + static_cast<std::size_t>(y) * w * 4;
        bOk = ReadBody(png, info, rows.data());
    }
    if (bOk && pText)
    {
        pText->clear();
        // The chunk array belongs to info, so its strings are copied before the structs are
        // destroyed.
        png_textp chunks = nullptr;
        const int n = png_get_text(png, info, &chunks, nullptr);
        for (int i = 0; i < n; ++i)
            pText->emplace_back(chunks[i].key, chunks[i].text ? chunks[i].text : "");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return bOk;
}
