// The physical set-up of the display: the parameters dialog run from the view, and the values
// its OK hands back.
#include "presentation/calibration.h"
#include "presentation/parameters_dialog.h"
#include "presentation/setup_file.h"
#include "view/halvren_view.h"

SetupValues CHalvrenView::CurrentSetup() const
{
    SetupValues values;
    values.dScreenWidthCm = m_dScreenWidthCm;
    values.dScreenHeightCm = m_dScreenHeightCm;
    values.dEdgeAdjStepCm = m_dEdgeAdjStepCm;
    values.dAngleAdjStepDeg = m_dAngleAdjStepDeg;
    values.dProbeRadiusCm = m_dProbeRadiusCm;
    values.dProbeLengthCm = (m_vProbeTip - m_vProbeBase).Length();
    values.fViewDistanceCm = m_fViewDistanceCm;
    values.fComparisonSize = m_fComparisonSize;
    return values;
}

void CHalvrenView::OnParameters()
{
    const SetupValues v = CurrentSetup();
    CParDlg dlg(v.dScreenWidthCm, v.dScreenHeightCm, v.dEdgeAdjStepCm, v.dAngleAdjStepDeg,
                v.dProbeRadiusCm, v.dProbeLengthCm, v.fViewDistanceCm, v.fComparisonSize, &Host());
    std::vector<MonitorInfo> monitors;
    const MonitorInfo* pMonitor = MonitorInUse(monitors);
    if (pMonitor && PlausibleReportedSize(*pMonitor))
        dlg.SetReportedSize(pMonitor->nWidthMm / 10.0, pMonitor->nHeightMm / 10.0);
    if (Host().ModalDialog(dlg) != IDOK)
        return;
    ApplyParameters(dlg.Values());
}

void CHalvrenView::ApplyParameters(const SetupValues& values)
{
    m_dScreenWidthCm = values.dScreenWidthCm;
    m_dScreenHeightCm = values.dScreenHeightCm;
    m_dEdgeAdjStepCm = values.dEdgeAdjStepCm;
    m_dAngleAdjStepDeg = values.dAngleAdjStepDeg;
    m_dProbeRadiusCm = values.dProbeRadiusCm;

    // The probe keeps its direction and takes the new length. A probe of length 0 has no
    // direction left; it points along +y again, as it did at the start.
    const CVector3 probe = m_vProbeTip - m_vProbeBase;
    const double dLength = probe.Length();
    const CVector3 direction = dLength > 0.0 ? probe.Normalized() : CVector3(0.0, 1.0, 0.0);
    m_vProbeTip = m_vProbeBase + direction * values.dProbeLengthCm;

    m_fViewDistanceCm = values.fViewDistanceCm;
    m_fComparisonSize = values.fComparisonSize;

    // A pixel's size comes from the whole screen, whose resolution may have changed meanwhile.
    m_dCmPerPixelX = m_dScreenWidthCm / Host().ScreenWidth();
    m_dCmPerPixelY = m_dScreenHeightCm / Host().ScreenHeight();
    // The calibration screen's arrows change the set-up press by press; it is judged when they
    // are done.
    if (!m_bCalibrating)
        ReportSetupAgainstMonitor();
}
