// The measurement behind the fitting of a recovery example, as plain arithmetic on a record: the
// image extents of its two objects, the scale that fits an image into the screen's share, and
// whether the scaled object can be drawn. The view's fitting (FitExampleObjects) and the trial
// reader's check share it, so that the reader refuses what the fitting could not draw.
#pragma once

#include "presentation/trial_record.h"

// A fitted image spans this fraction of the screen's width or height, whichever is tighter.
constexpr double FIT_DIVISOR = 8.0;

// The largest magnitude of a fitted vertex's coordinate, in cm: 2^60, a sixteenth of the square
// root of the largest float. OpenGL takes vertices and normals as floats, and a facet's normal is
// the cross product of two of its edges, so both stay finite floats with room to spare.
constexpr double FITTED_COORDINATE_LIMIT = 0x1p60;

// Fills (min x, max x, min y, max y) of each object's image: the original centred on its mean and
// turned by the record's start orientation, the recovered object as stored (it is in the camera
// frame already). The z coordinates never enter.
void MeasureImageExtents(const TrialRecord& record, double extentsOriginal[4],
                         double extentsRecovered[4]);

// The scale that fits an image of these extents into an eighth of the screen's width or height,
// whichever is tighter. An image of no width gets its scale from the height alone and the other
// way round; an image that is a single point has no size to fit and keeps its own scale (1).
double FitScale(const double extents[4], double dScreenWidthCm, double dScreenHeightCm);

// Whether the object scaled by dScale can be drawn: the scale is finite and more than 0, and no
// scaled coordinate exceeds FITTED_COORDINATE_LIMIT.
bool IsDrawableScale(double dScale, const CVector3 (&vertices)[TRIAL_VERTEX_COUNT]);

// The scale a fitting uses: dScale when the object can be drawn with it. A finite scale that throws
// the vertices too far gives way to the largest that does not; a scale that is infinite or 0 (an
// image too small or too large to scale) leaves the object its own size, shrunk to the limit
// where it exceeds it.
double DrawableScale(double dScale, const CVector3 (&vertices)[TRIAL_VERTEX_COUNT]);

// Why an object cannot be fitted to every screen from PLAUSIBLE_SCREEN_MIN_CM to
// PLAUSIBLE_SCREEN_MAX_CM across (each way), given its image extents.
enum class FitProblem
{
    None,
    TooSmall, // its scale would be infinite: the image is too small for its size to be scaled up
    TooLarge, // its scale would be 0: the image is too large for its size to be scaled down
    TooFar,   // scaled, its vertices would lie beyond FITTED_COORDINATE_LIMIT
};
constexpr double PLAUSIBLE_SCREEN_MIN_CM = 1.0;
constexpr double PLAUSIBLE_SCREEN_MAX_CM = 1e4;
FitProblem CheckFit(const double extents[4], const CVector3 (&vertices)[TRIAL_VERTEX_COUNT]);
