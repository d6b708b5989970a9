// Fitting a recovery example's two objects to the physical screen: each object's image extent is
// scaled to one eighth of the screen's width or height in centimetres, whichever is tighter, and
// both display objects are rebuilt from the scaled vertices. Seen from the default distances (the
// objects at half the screen's distance) an image then spans a quarter of the screen.
#include "geometry/display_object.h"
#include "geometry/image_fit.h"
#include "geometry/mesh_builder.h"
#include "presentation/trial_record.h"
#include "view/halvren_view.h"

void CHalvrenView::FitExampleObjects(const TrialRecord& record)
{
    // One horizontal screen pixel, as long as it appears at the objects' distance.
    m_dEdgeInsetCm =
        (m_dObjectDistanceCm / static_cast<double>(m_fViewDistanceCm)) * m_dCmPerPixelX;

    double extentsOriginal[4];
    double extentsRecovered[4];
    MeasureImageExtents(record, extentsOriginal, extentsRecovered);
    // An object that the screen's share would scale to an infinite or vanishing size, or throw
    // beyond the range that can be drawn, keeps its own size instead: never a vertex that is not
    // finite. (The trial reader refuses records whose objects would need that on a real screen.)
    const double s1 = DrawableScale(
        FitScale(extentsOriginal, m_dScreenWidthCm, m_dScreenHeightCm), record.vOriginal);
    const double s2 = DrawableScale(
        FitScale(extentsRecovered, m_dScreenWidthCm, m_dScreenHeightCm), record.vRecovered);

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
    ::MeasureImageExtents(record, extentsOriginal, extentsRecovered);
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
