// The module's vector figures: one frame's OpenGL drawing caught by gl2ps in feedback mode,
// sorted back to front, and written as SVG or PDF into memory.
#include "platform/media/media_parts.h"

#include <GL/gl.h>
#include <gl2ps.h>

#include <cstdio>
#include <cstdlib>

bool MakeFigure(media::FigureFormat format, const std::string& title, const std::string& fileName,
                int nWidth, int nHeight, const std::function<void()>& paint, std::string* pBytes)
{
    // Larger buffers are tried until gl2ps's fits.
    GLint viewport[4] = {0, 0, nWidth, nHeight};
    GLint nState = GL2PS_OVERFLOW;
    for (GLint nBuffer = 1 << 20; nState == GL2PS_OVERFLOW && nBuffer <= (1 << 28); nBuffer *= 2)
    {
        char* pData = nullptr;
        std::size_t nSize = 0;
        std::FILE* pFile = open_memstream(&pData, &nSize);
        if (!pFile)
            return false;
        // The background as cleared; primitives sorted back to front in a BSP tree, and those
        // that others hide dropped, as the depth test drops them on the screen.
        nState = gl2psBeginPage(
            title.c_str(), "Halvren", viewport,
            format == media::FigureFormat::Svg ? GL2PS_SVG : GL2PS_PDF, GL2PS_BSP_SORT,
            GL2PS_DRAW_BACKGROUND | GL2PS_OCCLUSION_CULL | GL2PS_BEST_ROOT | GL2PS_SILENT, GL_RGBA,
            0, nullptr, 0, 0, 0, nBuffer, pFile, fileName.c_str());
        if (nState == GL2PS_SUCCESS)
        {
            GLfloat fLineWidth = 1.0f;
            glGetFloatv(GL_LINE_WIDTH, &fLineWidth);
            gl2psLineWidth(fLineWidth);
            paint();
            nState = gl2psEndPage();
        }
        const bool bClosed = std::fclose(pFile) == 0;
        if (nState == GL2PS_SUCCESS && bClosed)
            pBytes->assign(pData, nSize);
        else if (nState == GL2PS_SUCCESS)
            nState = GL2PS_ERROR;
        std::free(pData);
    }
    return nState == GL2PS_SUCCESS;
}

void FigureText(const char* pszText, short nSize)
{
    gl2psTextOpt(pszText, "Courier", nSize, GL2PS_TEXT_BL, 0.0f);
}
