// The view's start values of the physical set-up, as the parameters dialog first shows them,
// written out here so that tests compare the program against numbers of their own.
#pragma once

#include "presentation/setup_file.h"

inline SetupValues StartSetupValues()
{
    SetupValues v;
    v.dScreenWidthCm = 28.7;
    v.dScreenHeightCm = 21.6;
    v.dEdgeAdjStepCm = 0.05;
    v.dAngleAdjStepDeg = 0.2;
    v.dProbeRadiusCm = 0.5;
    v.dProbeLengthCm = 1.0;
    v.fViewDistanceCm = 100.0f;
    v.fComparisonSize = 0.75f;
    return v;
}
