// The view's side of a recovery example's geometry: its members handed to the plain functions of
// geometry/ (the fitting, the box centroids, the mesh builder and the occluders' inset).
// m_vWork and m_vWorkCentroid are scratch for one FitExampleObjects; after it they hold the
// recovered object's data, and m_dEdgeInsetCm keeps the last fit's inset.
#include "geometry/image_fit.h"
#include "geometry/mesh_builder.h"
#include "geometry/object_fitting.h"
#include "view/halvren_view.h"

#include <tuple>

void CHalvrenView::FitExampleObjects(const TrialRecord& record)
{
    m_dEdgeInsetCm = EdgeInsetCm(m_dCmPerPixelX, m_dObjectDistanceCm, m_fViewDistanceCm);
    const ExampleScales scales = FitExampleScales(record, m_dScreenWidthCm, m_dScreenHeightCm);

    ScaleVertices(record.vOriginal, scales.dOriginal, m_vWork);
    ComputeBoxCentroids();
    BuildDisplayObject(m_pOriginalMesh);

    ScaleVertices(record.vRecovered, scales.dRecovered, m_vWork);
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
    ::ComputeBoxCentroids(m_vWork, m_vWorkCentroid);
}

bool CHalvrenView::BuildDisplayObject(CDisplayObject* pObject)
{
    return ::BuildDisplayObject(pObject, m_vWork, m_vWorkCentroid, m_dEdgeInsetCm);
}

void CHalvrenView::InsetEdgePoints(const CVector3& p1, const CVector3& p2, const CVector3& centre,
                                   CVector3& o1, CVector3& o2) const
{
    std::tie(o1, o2) = ::InsetEdgePoints(p1, p2, centre, m_dEdgeInsetCm);
}
