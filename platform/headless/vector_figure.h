// Vector figures of frames (SVG, PDF) through gl2ps: the OpenGL drawing of one paint caught in
// feedback mode, its primitives sorted and those hidden behind others removed, and text passed
// through as text.
#pragma once

#include "geometry/vector3.h"

#include <functional>
#include <string>
#include <vector>

enum class VectorFormat
{
    Svg,
    Pdf
};

// Runs 'paint' (one whole frame, drawn into the current context at nWidth x nHeight) as often
// as gl2ps needs to catch all of it, and writes the figure as 'path' (written beside it and
// moved into place, so a failure leaves nothing). False with a reason.
bool WriteVectorFigure(const std::string& path, VectorFormat format, const std::string& title,
                       int nWidth, int nHeight, const std::function<void()>& paint,
                       std::string* pError);

// The depth buffer of the frame just drawn (the figure's picture as the screen shows it), and
// line strips drawn only where they are not hidden in it: each segment is sampled a pixel apart
// and the runs of samples no farther than the depth there are drawn as lines.
class CVisibleLines
{
public:
    // Reads the depth buffer of the current context's nWidth x nHeight frame.
    CVisibleLines(int nWidth, int nHeight);
    // The strip's vertices in model coordinates of the current matrices.
    void DrawStrip(const CVector3* pVertices, int nCount) const;

private:
    bool Visible(double x, double y, double z, double dSlack) const;
    int m_nWidth;
    int m_nHeight;
    std::vector<float> m_depth;
};

// For the paint's text: the string as text at the model-view's origin, its baseline along x and
// one model unit an em, in the figure's monospace font. Only while WriteVectorFigure paints.
void VectorFigureText(const char* pszText);
