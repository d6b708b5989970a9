// A picture of what a drawing leaves in a freshly cleared frame: the colour of the pixels it
// drew and the depth of the box round them, read back once and put into later frames while
// what the drawing depends on stays the same. The image pane's mesh is drawn in one
// orientation for a whole example; a big one takes far longer to draw than its picture takes
// to put back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CFramePicture
{
public:
    // Whether the current frame can keep a picture: one with a depth buffer, which marks the
    // pixels drawn, and a single sample a pixel, so that the colours read back are the
    // colours drawn.
    static bool FrameCanKeep();
    // Whether the picture is of the drawing that 'key' and 'owner' (the data the drawing
    // reads) describe.
    bool Holds(const std::vector<double>& key, const std::shared_ptr<const void>& owner) const;
    // Clears the frame (cx x cy pixels) to a colour of alpha 0 and the depth it clears to,
    // runs 'draw' and keeps what it drew; then clears the frame again with its own clear
    // colour. Meant for a frame in which nothing else has been drawn yet.
    void Take(const std::vector<double>& key, std::shared_ptr<const void> owner, int cx, int cy,
              const std::function<void()>& draw);
    // Puts the kept pixels into the frame: the drawn pixels' colours, and the box's depths.
    // The frame is taken to be freshly cleared, as when the picture was taken.
    void Put() const;
    void Forget();
    bool Taken() const { return m_bTaken; }

private:
    std::vector<double> m_key;
    std::weak_ptr<const void> m_pOwner;
    int m_cx = 0, m_cy = 0;                 // the frame's size
    int m_x = 0, m_y = 0, m_w = 0, m_h = 0; // the box round the drawn pixels, rows bottom-up
    std::vector<std::uint8_t> m_rgba;       // the box's colours: alpha 0 where nothing was drawn
    std::vector<float> m_depth;             // the box's depths
    bool m_bTaken = false;
};
