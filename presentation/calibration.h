// The calibration screen's layout, and the comparison of the set-up with what the monitor
// reports.
#pragma once

#include "host/host.h"

#include <string>

// In client pixels, y up: the rulers' end ticks (columns nHorizontalX0 and nHorizontalX1 on row
// nHorizontalY; rows nVerticalY0 and nVerticalY1 on column nVerticalX), 10 cm apart, and the
// card outline's edge columns and rows, 85.60 x 53.98 mm apart.
struct CalibrationLayout
{
    int nHorizontalX0 = 0, nHorizontalX1 = 0, nHorizontalY = 0;
    int nVerticalX = 0, nVerticalY0 = 0, nVerticalY1 = 0;
    int nCardX0 = 0, nCardX1 = 0, nCardY0 = 0, nCardY1 = 0;
};
CalibrationLayout LayOutCalibration(int cx, int cy, double dCmPerPixelX, double dCmPerPixelY);

// What is wrong with a screen of dWidthCm x dHeightCm over nPixelsX x nPixelsY pixels, as a
// sentence: a size more than 10 % off the one the monitor reports (if it reports one), or pixels
// whose width and height differ by more than 2 %; "" when neither.
std::string DescribeSetupAgainstMonitor(double dWidthCm, double dHeightCm, int nPixelsX,
                                        int nPixelsY, const MonitorInfo* pMonitor);

// Whether the physical size a monitor reports could be its picture's: 10 cm to 10 m across and
// down, with pixels within 10 % of square (placeholder sizes such as 160 x 90 mm on a 4:3 mode,
// or 1 x 1 cm, are not).
bool PlausibleReportedSize(const MonitorInfo& monitor);
