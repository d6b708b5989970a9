// Setup files: the physical set-up of the display and the five further values of the
// parameters dialog, as 60 bytes of little-endian data (int32 version 1, six IEEE doubles, two
// IEEE floats) stored with the text-mode line-end translation: on disk every data byte 0x0A is
// preceded by a byte 0x0D, and on reading every pair 0x0D 0x0A is taken as the single byte 0x0A
// and every other byte as it stands. The bytes are the same on every platform.
//
// A file is taken whole or not at all: one that is too short, of another version, or holding a
// value the display cannot be drawn with is refused, and the caller's values stay as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::int32_t SETUP_FILE_VERSION = 1;
// Data bytes of a setup file, before the line-end translation.
constexpr std::size_t SETUP_DATA_BYTES = 60;

// The eight values, in file order.
struct SetupValues
{
    double dScreenWidthCm = 0.0;
    double dScreenHeightCm = 0.0;
    double dEdgeAdjStepCm = 0.0;
    double dAngleAdjStepDeg = 0.0;
    double dProbeRadiusCm = 0.0;
    double dProbeLengthCm = 0.0;
    float fViewDistanceCm = 0.0f;
    float fComparisonSize = 0.0f;
};

// The values in file order, for messages: "screen width", ..., "comparison size".
constexpr int SETUP_VALUE_COUNT = 8;
const char* SetupValueName(int nValue);

// The largest screen or window, in pixels each way, that a set-up must serve: X11 makes none
// larger. A set-up is checked for every screen and window of 1 to this many pixels, so that one
// saved on one machine can be loaded on any other.
constexpr int SETUP_MAX_PIXELS = 32767;

// Half the width (or height) of a pane's frustum at the near plane (1 cm from the eye), for a
// client of nClientPixels pixels of dCmPerPixel cm seen from fViewDistanceCm: at the screen's
// distance the frustum spans the client's physical size. The panes are drawn with exactly this.
inline double FrustumHalfExtent(int nClientPixels, double dCmPerPixel, float fViewDistanceCm)
{
    return (nClientPixels * dCmPerPixel) * (1.0 / (2.0 * fViewDistanceCm));
}

struct SetupFileError
{
    enum Kind
    {
        None,
        CannotOpen,  // strDetail: the system's reason
        CannotWrite, // strDetail: the system's reason
        Short,       // nDataBytes: how many data bytes the file holds
        Version,     // nVersion: the version the file gives
        BadValue     // nValue: which value (0..7, file order); dValue: what it is; problem: why
    };
    // Why a value is refused: it alone, or what the display would work out from it.
    enum Problem
    {
        NotFinite,        // infinite or not a number
        NotPositive,      // the screen's width or height or the view distance, not more than 0
        PixelVanishes,    // the screen's width or height: a pixel of the largest screen is 0 cm
        FrustumTooWide,   // the screen's width or height, for the view distance dOther: the
        FrustumTooNarrow, //   panes' frustum is too wide (or too narrow) to be held in floats
        ProbeTooLong,     // the probe's length, worked out again from its tip, is infinite
        ProbeTooShort,    //   or 0 (for a length that is not 0)
    };
    Kind kind = None;
    Problem problem = NotFinite;
    double dOther = 0.0; // FrustumTooWide, FrustumTooNarrow: the view distance
    std::size_t nDataBytes = 0;
    std::int32_t nVersion = 0;
    int nValue = 0;
    double dValue = 0.0;
    std::string strDetail;
};

// One sentence that says what is wrong, without the path.
std::string DescribeSetupFileError(const SetupFileError& error);

// What is wrong with a refused value, as words that follow the value: "must be more than 0 cm".
std::string DescribeSetupProblem(const SetupFileError& error);

// Whether the display can be drawn with these values, on any screen and window of 1 to
// SETUP_MAX_PIXELS pixels: every value is finite; the screen's width and height and the view
// distance are more than 0; what is worked out from them is finite and more than 0 where it must
// be: the centimetres of a pixel, the frustum of every pane (as OpenGL holds it, in floats), and
// the probe's length as it is worked out again from its tip. This is the one check of a set-up,
// for the parameters dialog and setup files alike. False with the first offending value in
// *pError: the values alone in file order, then the frustum of the width, then of the height.
bool CheckSetupValues(const SetupValues& values, SetupFileError* pError);
// The checks of one value alone (nValue in file order), which need none of the others.
bool CheckSetupValue(int nValue, double value, SetupFileError* pError);

// The line-end translation of text mode, both ways.
std::string ToTextModeBytes(const std::string& data);
std::string FromTextModeBytes(const std::string& disk);

// The 60 data bytes of 'values', and the file's bytes on disk (translated).
std::string EncodeSetupData(const SetupValues& values);
std::string EncodeSetupFile(const SetupValues& values);

// Decodes a file's bytes as they are on disk. Bytes after the 60 data bytes are not read. On
// success fills *pValues; on failure fills *pError and leaves *pValues untouched.
bool DecodeSetupFile(const std::string& disk, SetupValues* pValues, SetupFileError* pError);

// Writes the file at 'path' as WriteFileSafely does (platform/safe_write.h): through a temporary
// file in the same folder that replaces the file only once it is completely written, so that a
// failed write leaves no half file behind (and an existing file as it was). Values that
// CheckSetupValues refuses are not written: what is saved can be loaded.
bool WriteSetupFile(const std::string& path, const SetupValues& values, SetupFileError* pError);

// Reads and decodes the file at 'path'.
bool ReadSetupFile(const std::string& path, SetupValues* pValues, SetupFileError* pError);
