// One recovery example: the original object, the object recovered from a single image of it,
// and the orientation in which the original was imaged.
#pragma once

#include "geometry/vector3.h"

#include <cstdint>

constexpr int TRIAL_VERTEX_COUNT = 16;

struct TrialRecord
{
    std::int32_t nTag;   // carried from the file; nothing reads it
    double dValue1;      // carried
    double dValue2;      // carried
    double dValue3;      // carried
    double dRotX;        // start rotation about X, degrees
    double dRotY;        // start rotation about Y, degrees
    double dRotZ;        // start rotation about Z, degrees
    CVector3 vOriginal[TRIAL_VERTEX_COUNT];  // the original object, in its own frame
    CVector3 vRecovered[TRIAL_VERTEX_COUNT]; // the recovered object, in the camera frame
};
