#include "geometry/object_fitting.h"

#include "geometry/image_fit.h"

double EdgeInsetCm(double dCmPerPixelX, double dObjectDistanceCm, double dViewDistanceCm)
{
    return (dObjectDistanceCm / dViewDistanceCm) * dCmPerPixelX;
}

ExampleScales FitExampleScales(const TrialRecord& record, double dScreenWidthCm,
                               double dScreenHeightCm)
{
    double extentsOriginal[4];
    double extentsRecovered[4];
    MeasureImageExtents(record, extentsOriginal, extentsRecovered);
    // Never a vertex that is not finite: an object the screen's share cannot scale keeps a size
    // that can be drawn. (The trial reader refuses records whose objects would need that on a
    // real screen.)
    const double s1 = FitScale(extentsOriginal, dScreenWidthCm, dScreenHeightCm);
    const double s2 = FitScale(extentsRecovered, dScreenWidthCm, dScreenHeightCm);
    return {DrawableScale(s1, record.vOriginal), DrawableScale(s2, record.vRecovered)};
}

void ScaleVertices(const CVector3 (&source)[OBJECT_VERTEX_COUNT], double dScale,
                   CVector3 (&scaled)[OBJECT_VERTEX_COUNT])
{
    for (int i = 0; i < OBJECT_VERTEX_COUNT; ++i)
        scaled[i] = source[i] * dScale;
}

void ComputeBoxCentroids(const CVector3 (&vertices)[OBJECT_VERTEX_COUNT],
                         CVector3 (&centroids)[BOX_COUNT])
{
    for (int k = 0; k < BOX_COUNT; ++k)
    {
        CVector3 sum = vertices[4 * k];
        for (int i = 4 * k + 1; i < 4 * k + 8; ++i)
            sum = sum + vertices[i];
        centroids[k] = sum * 0.125;
    }
}
