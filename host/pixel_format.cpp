/*
 * Picks a pixel format in two stages: formats that lack a required flag or have another pixel type
 * are dropped, then the rest are ranked by a penalty sum, the lowest winning.
 */
#include "host/pixel_format.h"

#include <climits>

namespace
{
// How far 'offered' falls from 'wanted': falling short costs far more than exceeding.
long BitsPenalty(int wanted, int offered)
{
    // Wanting 24 bits costs 8000 when 16 are offered but only 8 when 32 are.
    return offered < wanted ? 1000L * (wanted - offered) : static_cast<long>(offered - wanted);
}
} // namespace

int ChooseClosestPixelFormat(const std::vector<PIXELFORMATDESCRIPTOR>& formats,
                             const PIXELFORMATDESCRIPTOR& request)
{
    constexpr DWORD kRequired = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    int best = 0;
    long bestScore = LONG_MAX;
    for (std::size_t i = 0; i < formats.size(); ++i)
    {
        const PIXELFORMATDESCRIPTOR& f = formats[i];
        // Only those required flags that the request itself sets are enforced.
        if ((f.dwFlags & request.dwFlags & kRequired) != (request.dwFlags & kRequired))
            continue;
        if (f.iPixelType != request.iPixelType)
            continue;
        long score = 0;
        const bool bWantDouble = (request.dwFlags & PFD_DOUBLEBUFFER) != 0;
        const bool bHasDouble = (f.dwFlags & PFD_DOUBLEBUFFER) != 0;
        // A mismatch in double buffering, either way, weighs as much as 100 missing bits.
        if (bWantDouble != bHasDouble)
            score += 100000;
        score += BitsPenalty(request.cColorBits, f.cColorBits);
        score += BitsPenalty(request.cDepthBits, f.cDepthBits);
        score += BitsPenalty(request.cAlphaBits, f.cAlphaBits);
        score += BitsPenalty(request.cStencilBits, f.cStencilBits);
        score += BitsPenalty(request.cAccumBits, f.cAccumBits);
        // The strict comparison keeps the earliest of equal scores.
        if (score < bestScore)
        {
            bestScore = score;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}
