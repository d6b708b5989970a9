#include "presentation/setup_file.h"

#include "platform/numbers.h"
#include "platform/regular_file.h"
#include "platform/safe_write.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr unsigned char LF = 0x0A;
constexpr unsigned char CR = 0x0D;

// The most disk bytes the 60 data bytes can take, and one more to see whether a final 0x0D is
// the first half of a pair.
constexpr std::size_t SETUP_DISK_BYTES_READ = 2 * SETUP_DATA_BYTES + 1;

const char* const VALUE_NAMES[SETUP_VALUE_COUNT] = {
    "screen width", "screen height", "edge adjust step", "angle adjust step",
    "probe radius", "probe length",  "view distance",    "comparison size",
};

void PutBits(std::string& out, std::uint64_t bits, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

std::uint64_t GetBits(const std::string& data, std::size_t offset, int nBytes)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < nBytes; ++i)
        bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[offset + i])) << (8 * i);
    return bits;
}

void PutDouble(std::string& out, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutBits(out, bits, 8);
}

void PutFloat(std::string& out, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutBits(out, bits, 4);
}

double GetDouble(const std::string& data, std::size_t offset)
{
    const std::uint64_t bits = GetBits(data, offset, 8);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float GetFloat(const std::string& data, std::size_t offset)
{
    const auto bits = static_cast<std::uint32_t>(GetBits(data, offset, 4));
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool Fail(SetupFileError* pError, SetupFileError error)
{
    if (pError)
        *pError = std::move(error);
    return false;
}

// Whether a probe of this length loses its length when it is worked out again from its tip, as
// the root of the sum of the squares of its coordinates: the sum must neither overflow (with room
// for a direction a little off its length) nor, for a length that is not 0, vanish. The longest
// and the shortest length that keep it, about, for messages.
bool ProbeTooLong(double dLength)
{
    return !std::isfinite(2.0 * dLength * dLength);
}
bool ProbeTooShort(double dLength)
{
    return dLength != 0.0 && !(2.0 * dLength * dLength > 0.0);
}
const double PROBE_LONGEST = std::sqrt(DBL_MAX / 2);
const double PROBE_SHORTEST = std::sqrt(std::numeric_limits<double>::denorm_min());

// Whether a frustum of this half-extent at the near plane (1 cm) is too wide, or too narrow, for
// OpenGL, which keeps its bounds and its projection matrix in floats: the width must be finite,
// and more than 0 with the matrix's scale, 2 / width, finite.
bool FrustumTooWide(double dHalfExtent)
{
    return !std::isfinite(2.0f * static_cast<float>(dHalfExtent));
}

bool FrustumTooNarrow(double dHalfExtent)
{
    const float width = 2.0f * static_cast<float>(dHalfExtent);
    return !(width > 0.0f) || !std::isfinite(2.0f / width);
}
} // namespace

const char* SetupValueName(int nValue)
{
    return nValue >= 0 && nValue < SETUP_VALUE_COUNT ? VALUE_NAMES[nValue] : "value";
}

std::string DescribeSetupFileError(const SetupFileError& error)
{
    switch (error.kind)
    {
    case SetupFileError::None:
        return "no problem";
    case SetupFileError::CannotOpen:
        return "cannot open the file: " + error.strDetail;
    case SetupFileError::CannotWrite:
        return "cannot write the file: " + error.strDetail;
    case SetupFileError::Short:
        return "it holds " + std::to_string(error.nDataBytes) +
               " bytes of data, and a setup file " + "holds " + std::to_string(SETUP_DATA_BYTES);
    case SetupFileError::Version:
        return "its first four bytes give version " + std::to_string(error.nVersion) +
               ", and this program reads setup files of version " +
               std::to_string(SETUP_FILE_VERSION);
    case SetupFileError::BadValue:
    {
        // Lengths in cm; a value that is not finite, or not a length, without a unit.
        const bool bLength =
            error.nValue == 0 || error.nValue == 1 || error.nValue == 5 || error.nValue == 6;
        return std::string("its ") + SetupValueName(error.nValue) + " is " +
               FormatNumber(error.dValue, 15) +
               (bLength && std::isfinite(error.dValue) ? " cm" : "") + ", which " +
               DescribeSetupProblem(error);
    }
    }
    return "unknown problem";
}

std::string DescribeSetupProblem(const SetupFileError& error)
{
    switch (error.problem)
    {
    case SetupFileError::NotFinite:
        return "is not a number the display can use";
    case SetupFileError::NotPositive:
        return "must be more than 0 cm";
    case SetupFileError::PixelVanishes:
        return "is too small: a pixel of a screen " + std::to_string(SETUP_MAX_PIXELS) +
               " pixels across would be 0 cm";
    case SetupFileError::FrustumTooWide:
        return "is too large for a view distance of " + FormatNumber(error.dOther, 6) +
               " cm: the panes' perspective (their frustum) would not be finite";
    case SetupFileError::FrustumTooNarrow:
        return "is too small for a view distance of " + FormatNumber(error.dOther, 6) +
               " cm: the panes' perspective (their frustum) would have no size";
    case SetupFileError::ProbeTooLong:
        return "is too long: worked out again from the probe's tip, its length would be "
               "infinite (it may be at most " +
               FormatNumber(PROBE_LONGEST, 3) + " cm)";
    case SetupFileError::ProbeTooShort:
        return "is too short: worked out again from the probe's tip, its length would be 0 "
               "(it may be 0, or at least " +
               FormatNumber(PROBE_SHORTEST, 3) + " cm)";
    }
    return "cannot be used";
}

bool CheckSetupValue(int nValue, double value, SetupFileError* pError)
{
    SetupFileError error;
    error.kind = SetupFileError::BadValue;
    error.nValue = nValue;
    error.dValue = value;
    const bool bScreen = nValue == 0 || nValue == 1;
    if (!std::isfinite(value))
        error.problem = SetupFileError::NotFinite;
    // The frustum of every pane is built from the screen's size and the view distance.
    else if ((bScreen || nValue == 6) && !(value > 0.0))
        error.problem = SetupFileError::NotPositive;
    else if (bScreen && !(value / SETUP_MAX_PIXELS > 0.0))
        error.problem = SetupFileError::PixelVanishes;
    // The dialog shows the probe's length as the distance from its base to its tip, the root of
    // a sum of squares, which must neither overflow nor vanish.
    else if (nValue == 5 && ProbeTooLong(value))
        error.problem = SetupFileError::ProbeTooLong;
    else if (nValue == 5 && ProbeTooShort(value))
        error.problem = SetupFileError::ProbeTooShort;
    else
        return true;
    return Fail(pError, std::move(error));
}

bool CheckSetupValues(const SetupValues& values, SetupFileError* pError)
{
    const double all[SETUP_VALUE_COUNT] = {
        values.dScreenWidthCm,   values.dScreenHeightCm, values.dEdgeAdjStepCm,
        values.dAngleAdjStepDeg, values.dProbeRadiusCm,  values.dProbeLengthCm,
        values.fViewDistanceCm,  values.fComparisonSize,
    };
    for (int i = 0; i < SETUP_VALUE_COUNT; ++i)
        if (!CheckSetupValue(i, all[i], pError))
            return false;
    // The frustum's extremes: the smallest window on the largest screen (the fewest cm), and
    // the largest window on the smallest screen (the most).
    for (int i = 0; i < 2; ++i)
    {
        const double narrowest =
            FrustumHalfExtent(1, all[i] / SETUP_MAX_PIXELS, values.fViewDistanceCm);
        const double widest = FrustumHalfExtent(SETUP_MAX_PIXELS, all[i], values.fViewDistanceCm);
        SetupFileError error;
        error.kind = SetupFileError::BadValue;
        error.nValue = i;
        error.dValue = all[i];
        error.dOther = values.fViewDistanceCm;
        if (FrustumTooWide(widest))
            error.problem = SetupFileError::FrustumTooWide;
        else if (FrustumTooNarrow(narrowest))
            error.problem = SetupFileError::FrustumTooNarrow;
        else
            continue;
        return Fail(pError, std::move(error));
    }
    return true;
}

std::string ToTextModeBytes(const std::string& data)
{
    std::string disk;
    disk.reserve(data.size() + data.size() / 8);
    for (const char c : data)
    {
        if (static_cast<unsigned char>(c) == LF)
            disk.push_back(static_cast<char>(CR));
        disk.push_back(c);
    }
    return disk;
}

std::string FromTextModeBytes(const std::string& disk)
{
    std::string data;
    data.reserve(disk.size());
    for (std::size_t i = 0; i < disk.size(); ++i)
    {
        if (static_cast<unsigned char>(disk[i]) == CR && i + 1 < disk.size() &&
            static_cast<unsigned char>(disk[i + 1]) == LF)
            continue; // the pair stands for its 0x0A, which comes next
        data.push_back(disk[i]);
    }
    return data;
}

std::string EncodeSetupData(const SetupValues& values)
{
    std::string data;
    data.reserve(SETUP_DATA_BYTES);
    PutBits(data, static_cast<std::uint32_t>(SETUP_FILE_VERSION), 4);
    PutDouble(data, values.dScreenWidthCm);
    PutDouble(data, values.dScreenHeightCm);
    PutDouble(data, values.dEdgeAdjStepCm);
    PutDouble(data, values.dAngleAdjStepDeg);
    PutDouble(data, values.dProbeRadiusCm);
    PutDouble(data, values.dProbeLengthCm);
    PutFloat(data, values.fViewDistanceCm);
    PutFloat(data, values.fComparisonSize);
    return data;
}

std::string EncodeSetupFile(const SetupValues& values)
{
    return ToTextModeBytes(EncodeSetupData(values));
}

bool DecodeSetupFile(const std::string& disk, SetupValues* pValues, SetupFileError* pError)
{
    const std::string data = FromTextModeBytes(disk);
    SetupFileError error;
    if (data.size() >= 4)
    {
        const auto version =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(GetBits(data, 0, 4)));
        if (version != SETUP_FILE_VERSION)
        {
            error.kind = SetupFileError::Version;
            error.nVersion = version;
            return Fail(pError, std::move(error));
        }
    }
    if (data.size() < SETUP_DATA_BYTES)
    {
        error.kind = SetupFileError::Short;
        error.nDataBytes = data.size();
        return Fail(pError, std::move(error));
    }
    SetupValues values;
    values.dScreenWidthCm = GetDouble(data, 4);
    values.dScreenHeightCm = GetDouble(data, 12);
    values.dEdgeAdjStepCm = GetDouble(data, 20);
    values.dAngleAdjStepDeg = GetDouble(data, 28);
    values.dProbeRadiusCm = GetDouble(data, 36);
    values.dProbeLengthCm = GetDouble(data, 44);
    values.fViewDistanceCm = GetFloat(data, 52);
    values.fComparisonSize = GetFloat(data, 56);
    if (!CheckSetupValues(values, pError))
        return false;
    *pValues = values;
    return true;
}

bool WriteSetupFile(const std::string& path, const SetupValues& values, SetupFileError* pError)
{
    if (!CheckSetupValues(values, pError))
        return false;
    SafeWriteError error;
    if (WriteFileSafely(path, EncodeSetupFile(values), &error))
        return true;
    SetupFileError setupError;
    setupError.kind = SetupFileError::CannotWrite;
    setupError.strDetail = error.strDetail;
    return Fail(pError, std::move(setupError));
}

bool ReadSetupFile(const std::string& path, SetupValues* pValues, SetupFileError* pError)
{
    // Only the bytes that can hold the data are read: what follows them is never looked at, and
    // a very large file picked by mistake costs nothing.
    std::string disk;
    RegularFileError error;
    if (!ReadRegularFile(path, SETUP_DISK_BYTES_READ, LongerFile::ReadTheStart, &disk, &error))
    {
        SetupFileError setupError;
        setupError.kind = SetupFileError::CannotOpen;
        setupError.strDetail = error.strDetail;
        return Fail(pError, std::move(setupError));
    }
    return DecodeSetupFile(disk, pValues, pError);
}
