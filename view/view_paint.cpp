// One frame per paint: cleared, drawn, swapped.
#include "view/halvren_view.h"

#include <GL/gl.h>

void CHalvrenView::OnPaint()
{
    CPaintDC dc(this);
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (m_pDC)
        SwapBuffers(m_pDC->GetSafeHdc());
}
