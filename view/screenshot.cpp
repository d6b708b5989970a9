// The screenshot key: the frame the presentation draws, read back before the swap (and before
// the help overlay goes over it), saved as a PNG with the frame's viewing geometry in its text
// chunks, in the user's pictures folder, under a name that says which screen and when.
#include "view/halvren_view.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "platform/picture_file.h"
#include "platform/png_file.h"
#include "platform/printable.h"

std::string CHalvrenView::ScreenName() const
{
    // The calibration screen covers whatever the presentation was on.
    if (m_bCalibrating)
        return "calibration";
    switch (m_nMode)
    {
    case MODE_TITLE_1:
        return "title-1";
    case MODE_TITLE_2:
        return "title-2";
    case MODE_SET_1:
    {
        // As many digits as the count needs, at least two.
        const std::string count = std::to_string(m_arrTrials.size());
        std::string number = std::to_string(m_nTrial + 1);
        const std::size_t width = std::max<std::size_t>(2, count.size());
        if (number.size() < width)
            number.insert(0, width - number.size(), '0');
        return "trial-" + number;
    }
    default:
        return "real-" + std::to_string(m_nExample + 1);
    }
}

void CHalvrenView::OnScreenshot()
{
    // The next paint reads its frame back; without a context there is no frame to read.
    if (!m_hRC)
        return;
    ++m_nScreenshotsPending;
    Invalidate();
}

void CHalvrenView::TakePendingScreenshot()
{
    const int nPresses = m_nScreenshotsPending;
    m_nScreenshotsPending = 0;
    const int cx = m_nClientWidth;
    const int cy = m_nClientHeight;
    if (cx <= 0 || cy <= 0)
        return;
    PngPicture picture;
    picture.nWidth = cx;
    picture.nHeight = cy;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(cx) * cy * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The buffer being drawn: the back buffer of a double-buffered window, the headless
    // host's framebuffer object.
    glReadPixels(0, 0, cx, cy, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    picture.rgba.resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(cx) * 4;
    for (int y = 0; y < cy; ++y)
        std::copy_n(bottomUp.data() + static_cast<std::size_t>(cy - 1 - y) * row, row,
                    picture.rgba.data() + static_cast<std::size_t>(y) * row);
    // Written after the paint: a message box about a folder that cannot be written is modal,
    // and no paint waits for it.
    const auto shared = std::make_shared<const PngPicture>(std::move(picture));
    for (int i = 0; i < nPresses; ++i)
        Host().Post([this, shared, text = DescribeFrame(), name = ScreenName()]()
                    { SaveScreenshot(*shared, text, name); });
}

void CHalvrenView::SaveScreenshot(const PngPicture& picture, const PngText& text,
                                  const std::string& name)
{
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H%M%S", &local);
    const std::string folder = PicturesFolder() + "/Halvren";
    std::string bytes;
    std::string error;
    std::string path;
    if (EncodePng(picture.nWidth, picture.nHeight, picture.rgba, text, &bytes, &error) &&
        WriteNewFile(folder, name + "_" + stamp, ".png", bytes, &path, &error))
    {
        std::fprintf(stderr, "halvren: saved the screen as %s\n", Printable(path).c_str());
        return;
    }
    std::fprintf(stderr, "halvren: the screen was not saved: %s\n", Printable(error).c_str());
    Host().MessageBox("The screen could not be saved as a picture:\n" + error, std::string(),
                      MB_OK | MB_ICONEXCLAMATION);
}
