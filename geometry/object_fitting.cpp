// Fitting a recovery example's two objects to the physical screen: each object's image extent is
// scaled to one eighth of the screen's width or height in centimetres, whichever is tighter, and
// both display objects are rebuilt from the scaled vertices. Seen from the default distances (the
// objects at half the screen's distance) an image then spans a quarter of the screen.
#include "geometry/display_object.h"
#include "geometry/matrix3.h"
#include "geometry/mesh_builder.h"
#include "presentation/trial_record.h"
#include "view/halvren_view.h"

#include <cmath>

namespace
{
constexpr double FIT_DIVISOR = 8.0;

// The scale that fits extents (min x, max x, min y, max y) into the screen's share. An extent
// of zero width gives no width quotient, so the height alone decides, and the other way round;
// an object that is a single point on the screen has no size to fit and keeps its own scale.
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

// (min x, max x, min y, max y) of the points, starting from the first.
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
} // namespace

void CHalvrenView::FitExampleObjects(const TrialRecord& record)
{
    // One horizontal screen pixel, as long as it appears at the objects' distance.
    m_dEdgeInsetCm =
        (m_dObjectDistanceCm / static_cast<double>(m_fViewDistanceCm)) * m_dCmPerPixelX;

    double extentsOriginal[4];
    double extentsRecovered[4];
    MeasureImageExtents(record, extentsOriginal, extentsRecovered);
    const double s1 = FitScale(extentsOriginal, m_dScreenWidthCm, m_dScreenHeightCm);
    const double s2 = FitScale(extentsRecovered, m_dScreenWidthCm, m_dScreenHeightCm);

    // Plain scalings about the record's origin: the original is turned only when drawn.
    for (int i = 0; i < TRIAL_VERTEX_COUNT; ++i)
        m_vWork[i] = record.vOriginal[i] * s1;
    ComputeBoxCentroids();
    BuildDisplayObject(m_pOriginalMesh);

    for (int i = 0; i < TRIAL_VERTEX_COUNT; ++i)
        m_vWork[i] = record.vRecovered[i] * s2;
    ComputeBoxCentroids();
    BuildDisplayObject(m_pRecoveredMesh);
}

void CHalvrenView::MeasureImageExtents(const TrialRecord& record, double extentsOriginal[4],
                                       double extentsRecovered[4]) const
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

void CHalvrenView::ComputeBoxCentroids()
{
    for (int k = 0; k < BOX_COUNT; ++k)
    {
        CVector3 sum = m_vWork[4 * k];
        for (int i = 4 * k + 1; i < 4 * k + 8; ++i)
            sum = sum + m_vWork[i];
        m_vWorkCentroid[k] = sum * 0.125;
    }
}
