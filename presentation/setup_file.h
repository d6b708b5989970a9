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

struct SetupFileError
{
    enum Kind
    {
        None,
        CannotOpen,  // strDetail: the system's reason
        CannotWrite, // strDetail: the system's reason
        Short,       // nDataBytes: how many data bytes the file holds
        Version,     // nVersion: the version the file gives
        BadValue     // nValue: which value (0..7, file order); dValue: what it is
    };
    Kind kind = None;
    std::size_t nDataBytes = 0;
    std::int32_t nVersion = 0;
    int nValue = 0;
    double dValue = 0.0;
    std::string strDetail;
    // CannotWrite: whether the failure came at the file itself (one that is not a regular file or
    // may not be written, or a write or the putting in place that failed, after which the partial
    // file is removed again), rather than at making a file in its folder.
    bool bWriteBegun = false;
};

// One sentence that says what is wrong, without the path.
std::string DescribeSetupFileError(const SetupFileError& error);

// Whether the display can be drawn with these values: the screen width and height and the view
// distance, from which every pane's frustum is built, are finite and greater than 0, and no value
// is infinite or not a number. False with the first offending value in *pError.
bool CheckSetupValues(const SetupValues& values, SetupFileError* pError);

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
// failed write leaves no half file behind (and an existing file as it was).
bool WriteSetupFile(const std::string& path, const SetupValues& values, SetupFileError* pError);

// Reads and decodes the file at 'path'.
bool ReadSetupFile(const std::string& path, SetupValues* pValues, SetupFileError* pError);
