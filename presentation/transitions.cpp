// The presentation's chain of screens: the "DEMO 1" card, the trial list's recovery examples,
// the "Demo 2" card and the six real-object examples, each right click one step on.
#include "presentation/trial_record.h"
#include "scenes/data/real_datasets.h"
#include "view/halvren_view.h"

void CHalvrenView::OnRButtonDown(UINT /*nFlags*/, POINT /*point*/)
{
    m_bAutoRotate = false;
    switch (m_nMode)
    {
    case MODE_TITLE_1:
        m_nMode = MODE_SET_1;
        m_nTrial = 0;
        SetUpTrialExample(*m_arrTrials[0]);
        break;
    case MODE_SET_1:
        RecordTrialEnded("next");
        if (static_cast<std::size_t>(m_nTrial) + 1 < m_arrTrials.size())
        {
            m_nTrial += 1;
            SetUpTrialExample(*m_arrTrials[static_cast<std::size_t>(m_nTrial)]);
        }
        else
        {
            m_nTrial += 1;
            m_nMode = MODE_TITLE_2;
            EndSession("demo2");
        }
        break;
    case MODE_TITLE_2:
        m_nMode = MODE_SET_2;
        m_nExample = 0;
        ComputeDatasetCentroids();
        SetUpRealExample();
        break;
    case MODE_SET_2:
        if (m_nExample + 1 < RealExampleCount())
        {
            m_nExample += 1;
            SetUpRealExample();
        }
        else
        {
            // The close request goes out after this handler: no seventh example is set up.
            m_nExample += 1;
            Host().CloseMainWindow();
        }
        break;
    default:
        break;
    }
}

void CHalvrenView::SetUpTrialExample(const TrialRecord& record)
{
    FitExampleObjects(record);
    m_matStart = OrientationFromAngles(record.dRotX, record.dRotY, record.dRotZ);
    m_matObjectRot[0] = m_matStart;
    m_matObjectRot[1].SetAxisRotation(ROTATE_NONE, 0.0);
    PlaceObjectRects(m_pnSideFlags[m_nTrial]);
    RecordTrialShown();
}

int CHalvrenView::CurrentSideFlag() const
{
    // Outside a trial example, and for a trial number without a flag, the standard sides.
    const bool bHasFlag = m_nMode == MODE_SET_1 && m_pnSideFlags && m_nTrial >= 0 &&
                          static_cast<std::size_t>(m_nTrial) < m_arrTrials.size();
    return bHasFlag ? m_pnSideFlags[m_nTrial] : 1;
}

void CHalvrenView::RestoreStartOrientation()
{
    if (m_nMode == MODE_SET_1)
    {
        // The trial as it started: m_matStart is the trial's own start orientation, which
        // nothing changes while the trial is shown.
        m_matObjectRot[0] = m_matStart;
        m_matObjectRot[1].SetAxisRotation(ROTATE_NONE, 0.0);
    }
    else
        SetUpRealExample();
}

void CHalvrenView::PlaceObjectRects(int nSideFlag)
{
    // Integer divisions truncating toward zero, as the pane layout does.
    const int xLeft = m_nClientWidth / 4;
    const int xRight = (3 * m_nClientWidth) / 4;
    const int y = (5 * m_nClientHeight) / 8;
    const RECT left{xLeft - 100, y - 100, xLeft + 100, y + 100};
    const RECT right{xRight - 100, y - 100, xRight + 100, y + 100};
    m_rcObject[0] = nSideFlag != 0 ? left : right;
    m_rcObject[1] = nSideFlag != 0 ? right : left;
}
