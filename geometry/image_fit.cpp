#include "geometry/image_fit.h"

#include "geometry/matrix3.h"

#include <cmath>
#include <initializer_list>

namespace
{
// (min x, max x, min y, max y) of the points, starting from the first and widening on strictly
// smaller or larger values.
void Extents(const CVector3* pPoints, int nPoints, double extents[4])
{
    extents[0] = extents[1] = pPoints[0].x;
    extents[2] = extents[3] = pPoints[0].y;
    for (int i = 1; i < nPoints; ++i)
    {
        const CVector3& p = pPoints[i];
        if (p.x < extents[0])
            extents[0] = p.x;
        if (p.x > extents[1])
            extents[1] = p.x;
        if (p.y < extents[2])
            extents[2] = p.y;
        if (p.y > extents[3])
            extents[3] = p.y;
    }
}

double LargestCoordinate(const CVector3 (&vertices)[TRIAL_VERTEX_COUNT])
{
    double largest = 0.0;
    for (const CVector3& v : vertices)
        for (const double c : {v.x, v.y, v.z})
            if (std::fabs(c) > largest)
                largest = std::fabs(c);
    return largest;
}
} // namespace

void MeasureImageExtents(const TrialRecord& record, double extentsOriginal[4],
                         double extentsRecovered[4])
{
    // The original is imaged in its start orientation, turned about its own mean; the
    // recovered object is already in the camera frame.
    const CMatrix3 r = OrientationFromAngles(record.dRotX, record.dRotY, record.dRotZ);
    CVector3 sum;
    for (const CVector3& v : record.vOriginal)
        sum = sum + v;
    const CVector3 ctr = sum / static_cast<double>(TRIAL_VERTEX_COUNT);

    CVector3 turned[TRIAL_VERTEX_COUNT];
    for (int i = 0; i < TRIAL_VERTEX_COUNT; ++i)
        turned[i] = r * (record.vOriginal[i] - ctr);
    Extents(turned, TRIAL_VERTEX_COUNT, extentsOriginal);
    Extents(record.vRecovered, TRIAL_VERTEX_COUNT, extentsRecovered);
}

double FitScale(const double extents[4], double dScreenWidthCm, double dScreenHeightCm)
{
    const double width = std::fabs(extents[1] - extents[0]);
    const double height = std::fabs(extents[3] - extents[2]);
    const bool hasWidth = width > 0.0;
    const bool hasHeight = height > 0.0;
    const double sx = hasWidth ? dScreenWidthCm / (width * FIT_DIVISOR) : 0.0;
    const double sy = hasHeight ? dScreenHeightCm / (height * FIT_DIVISOR) : 0.0;
    if (hasWidth && hasHeight)
        return sx < sy ? sx : sy;
    if (hasWidth)
        return sx;
    if (hasHeight)
        return sy;
    return 1.0;
}

bool IsDrawableScale(double dScale, const CVector3 (&vertices)[TRIAL_VERTEX_COUNT])
{
    return std::isfinite(dScale) && dScale > 0.0 &&
           dScale * LargestCoordinate(vertices) <= FITTED_COORDINATE_LIMIT;
}

double DrawableScale(double dScale, const CVector3 (&vertices)[TRIAL_VERTEX_COUNT])
{
    if (IsDrawableScale(dScale, vertices))
        return dScale;
    // The largest scale that keeps every coordinate within the limit (a tiny object has none
    // that a double holds).
    const double largest = LargestCoordinate(vertices);
    const double limit = FITTED_COORDINATE_LIMIT / largest;
    if (std::isfinite(dScale) && dScale > 0.0)
        return limit; // the fit's scale throws the vertices too far: as near to it as can be drawn
    return std::isfinite(limit) && limit < 1.0 ? limit : 1.0;
}

FitProblem CheckFit(const double extents[4], const CVector3 (&vertices)[TRIAL_VERTEX_COUNT])
{
    // The scale grows with the screen: the largest screen shows whether it overflows or throws
    // the vertices too far, the smallest whether it vanishes.
    const double large = FitScale(extents, PLAUSIBLE_SCREEN_MAX_CM, PLAUSIBLE_SCREEN_MAX_CM);
    const double small = FitScale(extents, PLAUSIBLE_SCREEN_MIN_CM, PLAUSIBLE_SCREEN_MIN_CM);
    if (!std::isfinite(large))
        return FitProblem::TooSmall;
    if (!(small > 0.0))
        return FitProblem::TooLarge;
    if (!IsDrawableScale(large, vertices))
        return FitProblem::TooFar;
    return FitProblem::None;
}
