#include "view/frame_picture.h"

#include <GL/gl.h>

#include <algorithm>
#include <utility>

bool CFramePicture::FrameCanKeep()
{
    // A frame caught in feedback mode (a vector figure) must send the mesh itself: a picture
    // would come out as pixels, not as the mesh's polygons.
    GLint nRenderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &nRenderMode);
    if (nRenderMode != GL_RENDER)
        return false;
    GLint nDepthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &nDepthBits);
#ifdef GL_SAMPLE_BUFFERS
    GLint nSampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &nSampleBuffers);
    if (nSampleBuffers > 0)
        return false;
#endif
    return nDepthBits > 0;
}

bool CFramePicture::Holds(const std::vector<double>& key,
                          const std::shared_ptr<const void>& owner) const
{
    // A freed owner's address may be another's now: an expired one matches nothing.
    return m_bTaken && owner && m_pOwner.lock() == owner && key == m_key;
}

void CFramePicture::Forget()
{
    *this = CFramePicture();
}

void CFramePicture::Take(const std::vector<double>& key, std::shared_ptr<const void> owner, int cx,
                         int cy, const std::function<void()>& draw)
{
    Forget();
    if (cx <= 0 || cy <= 0)
        return;
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();

    const std::size_t n = std::size_t(cx) * std::size_t(cy);
    std::vector<std::uint8_t> rgba(4 * n);
    std::vector<float> depth(n);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, cx, cy, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glReadPixels(0, 0, cx, cy, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glPopClientAttrib();

    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The pixels the drawing wrote are those whose depth it changed (a frame without alpha
    // bits reads every alpha as 1): they are marked by an alpha of 1, the others by 0, and
    // the box goes round them.
    int x0 = cx, y0 = cy, x1 = -1, y1 = -1;
    GLfloat clearDepth = 1.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
        {
            const std::size_t i = std::size_t(y) * cx + x;
            const bool bDrawn = depth[i] != clearDepth;
            rgba[4 * i + 3] = bDrawn ? 255 : 0;
            if (bDrawn)
            {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    m_key = key;
    m_pOwner = std::move(owner);
    m_cx = cx;
    m_cy = cy;
    m_bTaken = true;
    if (x1 < x0)
        return;
    m_x = x0;
    m_y = y0;
    m_w = x1 - x0 + 1;
    m_h = y1 - y0 + 1;
    m_rgba.resize(4 * std::size_t(m_w) * m_h);
    m_depth.resize(std::size_t(m_w) * m_h);
    for (int y = 0; y < m_h; ++y)
    {
        const std::size_t from = std::size_t(y0 + y) * cx + x0;
        const std::size_t to = std::size_t(y) * m_w;
        std::copy_n(&rgba[4 * from], 4 * std::size_t(m_w), &m_rgba[4 * to]);
        std::copy_n(&depth[from], std::size_t(m_w), &m_depth[to]);
    }
}

void CFramePicture::Put() const
{
    if (!m_bTaken || m_w <= 0 || m_h <= 0)
        return;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_VIEWPORT_BIT |
                 GL_CURRENT_BIT | GL_PIXEL_MODE_BIT | GL_TRANSFORM_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelZoom(1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, m_cx, 0.0, m_cy, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, m_cx, m_cy);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);
    glRasterPos2i(m_x, m_y);

    // The colours where the drawing wrote (marked by alpha 1), depths untouched. The drawing's
    // own alpha there was 1: lit with the context's material, whose alpha is 1.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glDrawPixels(m_w, m_h, GL_RGBA, GL_UNSIGNED_BYTE, m_rgba.data());
    // The depths of the whole box, colours untouched; outside the drawn pixels they are the
    // cleared depth the frame holds already.
    glDisable(GL_ALPHA_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDrawPixels(m_w, m_h, GL_DEPTH_COMPONENT, GL_FLOAT, m_depth.data());

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}
