// The presentation's steps from one example to the next.
#include "scenes/data/real_datasets.h"
#include "view/halvren_view.h"

void CHalvrenView::SetUpRealExample()
{
    // Example numbers past the sixth are never set up: the presentation ends there.
    if (m_nExample < 0 || m_nExample >= RealExampleCount())
        return;
    const UserExample* pUser = CurrentUserExample();
    m_matStart =
        pUser ? pUser->matStart : REAL_EXAMPLE_ROTATIONS[REAL_EXAMPLE_ROTATION_INDEX[m_nExample]];
    // Each example starts from its start orientation, and the recovered cloud as recovered.
    m_matObjectRot[0] = m_matStart;
    m_matObjectRot[1].SetAxisRotation(ROTATE_NONE, 0.0);
    // The chair is drawn on the left and its cloud on the right, whatever the sides of the last
    // trial were: each drag rectangle lies over its own object.
    PlaceObjectRects(1);
    if (pUser)
        UserImagePlacement(*pUser, m_dUserImageOffset, m_dUserImageScale);
}

int CHalvrenView::RealExampleCount() const
{
    return m_pUserExamples ? static_cast<int>(m_pUserExamples->size()) : REAL_EXAMPLE_COUNT;
}

const UserExample* CHalvrenView::CurrentUserExample() const
{
    if (!m_pUserExamples || m_nExample < 0 || m_nExample >= RealExampleCount())
        return nullptr;
    return &(*m_pUserExamples)[static_cast<std::size_t>(m_nExample)];
}
