// Fitting a recovery example's two objects to the physical screen: each object's image extent is
// scaled to one eighth of the screen's width or height in centimetres, whichever is tighter (the
// measurement and the scale are geometry/image_fit's, shared with the trial reader), and the
// occluders are inset by one screen pixel at the objects' distance. Seen from the default
// distances (the objects at half the screen's distance) an image then spans a quarter of the
// screen.
//
// Plain functions of the record, the screen and the distances; the view's FitExampleObjects,
// MeasureImageExtents and ComputeBoxCentroids hand them its members (view/view_fitting.cpp).
#pragma once

#include "geometry/mesh_builder.h"
#include "geometry/vector3.h"
#include "presentation/trial_record.h"

static_assert(OBJECT_VERTEX_COUNT == TRIAL_VERTEX_COUNT, "a trial's objects are the builder's");

// The length that one horizontal screen pixel (dCmPerPixelX cm on the screen, dViewDistanceCm
// from the eye) spans at the objects' distance: the occluders' inset.
double EdgeInsetCm(double dCmPerPixelX, double dObjectDistanceCm, double dViewDistanceCm);

// The scales of a record's original and recovered object on a screen of the given size: the fit
// of each image to the screen's share, or, for an object that share would scale to an infinite or
// vanishing size or throw beyond the range that can be drawn, the drawable scale nearest to it.
struct ExampleScales
{
    double dOriginal;
    double dRecovered;
};
ExampleScales FitExampleScales(const TrialRecord& record, double dScreenWidthCm,
                               double dScreenHeightCm);

// scaled[i] = dScale * source[i]: a plain scaling about the record's origin, with no rotation
// and no centring (the original is turned only when drawn).
void ScaleVertices(const CVector3 (&source)[OBJECT_VERTEX_COUNT], double dScale,
                   CVector3 (&scaled)[OBJECT_VERTEX_COUNT]);

// The centroid of each of the three boxes: box k's is the mean of vertices 4k to 4k+7, summed in
// index order and then multiplied by 0.125.
void ComputeBoxCentroids(const CVector3 (&vertices)[OBJECT_VERTEX_COUNT],
                         CVector3 (&centroids)[BOX_COUNT]);
