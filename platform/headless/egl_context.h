// Offscreen OpenGL rendering on Mesa's surfaceless EGL platform. The display is opened once per
// process; each context draws into a framebuffer object of its own, since a surfaceless context
// has no default framebuffer. No EGL type appears here, so any part of the program may include
// this header without the EGL headers on its include path.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One EGL framebuffer configuration that can render desktop OpenGL into an RGB colour buffer.
struct EglConfigInfo
{
    int configId = 0;
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
};

class CEglDisplay
{
public:
    // The process-wide surfaceless display, initialised on first use with the desktop OpenGL API
    // bound. Returns null when the platform is unavailable, with the reason in *error (if given);
    // the answer is the same for every later call. The display stays initialised until the
    // process exits, so contexts held in static objects never outlive it.
    static CEglDisplay* Instance(std::string* error);

    // Configurations able to render desktop OpenGL into an RGB colour buffer, in the order the
    // display lists them.
    const std::vector<EglConfigInfo>& Configs() const { return m_configs; }

    CEglDisplay(const CEglDisplay&) = delete;
    CEglDisplay& operator=(const CEglDisplay&) = delete;
    ~CEglDisplay();

private:
    friend class CEglContext;
    struct Impl;

    CEglDisplay();

    std::unique_ptr<Impl> m_impl;
    std::vector<EglConfigInfo> m_configs;
};

class CEglContext
{
public:
    // A compatibility-profile OpenGL context (immediate mode, fixed-function lighting and display
    // lists all work) for one of CEglDisplay::Configs(). Null with the reason in *error (if given)
    // when the configuration is unknown or the driver refuses the context. Does not change which
    // context is current.
    static std::unique_ptr<CEglContext> Create(const EglConfigInfo& config, std::string* error);

    CEglContext(const CEglContext&) = delete;
    CEglContext& operator=(const CEglContext&) = delete;
    // Frees the framebuffer object (making this context current for the moment if it is not, then
    // restoring whatever was current) and destroys the context.
    ~CEglContext();

    // Makes this context current on the calling thread without a surface and binds its
    // framebuffer object, if it has one.
    bool MakeCurrent();
    // Leaves no context current on the calling thread.
    static void ReleaseCurrent();
    // The context current on the calling thread, or null when none of ours is.
    static CEglContext* Current();

    const EglConfigInfo& Config() const { return m_config; }

    // Makes sure a framebuffer object of width x height exists and is bound to GL_FRAMEBUFFER:
    // an RGBA8 colour renderbuffer plus a depth renderbuffer whose precision follows the
    // configuration (none when it has no depth bits; a packed depth-stencil buffer when it also
    // has stencil bits). Reallocates the buffers when the size changes. The context must be
    // current. Leaves the viewport and all other state alone. False when the size is out of range
    // or the driver cannot complete the framebuffer; the target is then gone.
    bool PrepareTarget(int width, int height);
    int TargetWidth() const { return m_width; }
    int TargetHeight() const { return m_height; }

    // Reads the colour of the bound framebuffer (TargetWidth x TargetHeight pixels, 4 bytes each,
    // R G B A) with row 0 the top of the image. Empty when there is no target. The context must
    // be current.
    void ReadPixels(std::vector<unsigned char>& rgba) const;

private:
    struct Impl;

    CEglContext();
    void FreeTarget();

    std::unique_ptr<Impl> m_impl;
    EglConfigInfo m_config;
    int m_width = 0;
    int m_height = 0;
};
