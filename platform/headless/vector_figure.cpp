#include "platform/headless/vector_figure.h"

#include "platform/media_loader.h"
#include "platform/safe_write.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

void VectorFigureText(const char* pszText)
{
    // The em's height on the page: where the model-view's origin and one unit above it land.
    GLdouble mv[16];
    GLdouble proj[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, vp);
    GLdouble x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    if (gluProject(0, 0, 0, mv, proj, vp, &x0, &y0, &z0) != GL_TRUE ||
        gluProject(0, 1, 0, mv, proj, vp, &x1, &y1, &z1) != GL_TRUE)
        return;
    const double dEm = std::hypot(x1 - x0, y1 - y0);
    const GLshort nSize = static_cast<GLshort>(std::lround(std::fmin(std::fmax(dEm, 1.0), 1000.0)));
    glRasterPos3d(0.0, 0.0, 0.0);
    // Only while WriteVectorFigure paints, so the module is loaded.
    if (const media::Module* pModule = MediaModule(nullptr))
        pModule->FigureText(pszText, nSize);
}

CVisibleLines::CVisibleLines(int nWidth, int nHeight)
    : m_nWidth(nWidth), m_nHeight(nHeight),
      m_depth(static_cast<std::size_t>(std::max(nWidth, 0)) * std::max(nHeight, 0), 1.0f)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, nWidth, nHeight, GL_DEPTH_COMPONENT, GL_FLOAT, m_depth.data());
}

bool CVisibleLines::Visible(double x, double y, double z, double dSlack) const
{
    // The line's own pixels hold its depth, and its anti-aliased fringe lies beside them: the
    // nearest depth of the pixel and its neighbours decides, with the slack the caller gives.
    const int px = static_cast<int>(std::floor(x));
    const int py = static_cast<int>(std::floor(y));
    float nearest = 2.0f;
    bool bAny = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const int sx = px + dx;
            const int sy = py + dy;
            if (sx < 0 || sy < 0 || sx >= m_nWidth || sy >= m_nHeight)
                continue;
            bAny = true;
            nearest = std::min(nearest, m_depth[static_cast<std::size_t>(sy) * m_nWidth + sx]);
        }
    return bAny && z <= nearest + dSlack;
}

void CVisibleLines::DrawStrip(const CVector3* pVertices, int nCount) const
{
    GLdouble mv[16];
    GLdouble proj[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, vp);
    const auto project = [&](const CVector3& v, GLdouble* w)
    { return gluProject(v.x, v.y, v.z, mv, proj, vp, &w[0], &w[1], &w[2]) == GL_TRUE; };
    glBegin(GL_LINES);
    for (int i = 0; i + 1 < nCount; ++i)
    {
        const CVector3& a = pVertices[i];
        const CVector3& b = pVertices[i + 1];
        GLdouble wa[3];
        GLdouble wb[3];
        if (!project(a, wa) || !project(b, wb))
            continue;
        const int nSteps =
            std::max(1, static_cast<int>(std::ceil(std::hypot(wb[0] - wa[0], wb[1] - wa[1]))));
        // A neighbour's depth may lie up to two pixels along the line: the line's change of depth
        // over two pixels, and the rounding of depths, is no sign of it being hidden. (At the
        // objects' distance a unit of depth is some 100 m: the rounding is well under 1 mm.)
        const double dSlack = 2.0 * std::fabs(wb[2] - wa[2]) / nSteps + 2e-6;
        int nRunStart = -1;
        const auto at = [&](int k)
        {
            const double t = static_cast<double>(k) / nSteps;
            return CVector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
        };
        for (int k = 0; k <= nSteps + 1; ++k)
        {
            bool bVisible = false;
            if (k <= nSteps)
            {
                GLdouble w[3];
                bVisible = project(at(k), w) && Visible(w[0], w[1], w[2], dSlack);
            }
            if (bVisible && nRunStart < 0)
                nRunStart = k;
            else if (!bVisible && nRunStart >= 0)
            {
                // A run of one sample is a speck, not an edge.
                if (k - 1 > nRunStart)
                {
                    const CVector3 p = at(nRunStart);
                    const CVector3 q = at(k - 1);
                    glVertex3d(p.x, p.y, p.z);
                    glVertex3d(q.x, q.y, q.z);
                }
                nRunStart = -1;
            }
        }
    }
    glEnd();
}

bool WriteVectorFigure(const std::string& path, VectorFormat format, const std::string& title,
                       int nWidth, int nHeight, const std::function<void()>& paint,
                       std::string* pError)
{
    // The figure is made in memory and written as every file the program makes is
    // (WriteFileSafely).
    std::string why;
    const media::Module* pModule = MediaModule(&why);
    if (!pModule)
    {
        *pError = "cannot make vector figures: " + why;
        return false;
    }
    std::string bytes;
    if (!pModule->MakeFigure(format == VectorFormat::Svg ? media::FigureFormat::Svg
                                                         : media::FigureFormat::Pdf,
                             title, path, nWidth, nHeight, paint, &bytes))
    {
        *pError = "cannot make the vector figure " + path;
        return false;
    }
    SafeWriteError writeError;
    if (!WriteFileSafely(path, bytes, &writeError))
    {
        *pError = "cannot write " + path + ": " + writeError.strDetail;
        return false;
    }
    return true;
}
