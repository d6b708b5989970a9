// Surfaceless EGL display and contexts with framebuffer-object render targets.
#include "platform/headless/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Must run straight after the failing call: eglGetError reports only the latest EGL call and
// resets the error. The text looks like "eglInitialize failed (EGL error 0x3001)".
std::string EglErrorText(const char* what)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04X)", what,
                  static_cast<unsigned>(eglGetError()));
    return buf;
}

// The rendering API is per thread in EGL; every entry point that creates, queries or releases
// contexts first makes sure desktop OpenGL is the one bound on the calling thread.
void BindDesktopApi()
{
    if (eglQueryAPI() != EGL_OPENGL_API)
        eglBindAPI(EGL_OPENGL_API);
}

// Looks for a whole name in a space-separated list; a null list, which EGL returns when the query
// is unsupported, counts as having no extensions.
bool HasExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    const size_t len = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += len)
    {
        // strstr also hits inside longer names: "EGL_KHR_image" is found in "EGL_KHR_image_base",
        // but the character after it is '_', so the search goes on. The first test guards p[-1],
        // which would lie before the list when p is its start.
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[len] == '\0' || p[len] == ' ';
        if (startOk && endOk)
            return true;
    }
    return false;
}

// Framebuffer-object entry points: beyond OpenGL 1.1, so they are looked up at run time. The
// pointers are the same for every context of the display.
struct FboFunctions
{
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;

    // Create refuses to make a context unless this holds, which is why the other methods call the
    // pointers without testing them.
    bool Complete() const
    {
        return genFramebuffers && deleteFramebuffers && bindFramebuffer &&
               framebufferRenderbuffer && checkFramebufferStatus && genRenderbuffers &&
               deleteRenderbuffers && bindRenderbuffer && renderbufferStorage;
    }
};

template <typename T> void Load(T& fn, const char* name)
{
    // EGL may return an address even for a function the context does not support, so a non-null
    // pointer alone proves little; Create also demands OpenGL 3.0, where these functions are core.
    fn = reinterpret_cast<T>(eglGetProcAddress(name));
}

// Filled on first use, which is in Create once the display is open, and shared by all threads from
// then on.
const FboFunctions& Fbo()
{
    static const FboFunctions fns = []
    {
        FboFunctions f;
        Load(f.genFramebuffers, "glGenFramebuffers");
        Load(f.deleteFramebuffers, "glDeleteFramebuffers");
        Load(f.bindFramebuffer, "glBindFramebuffer");
        Load(f.framebufferRenderbuffer, "glFramebufferRenderbuffer");
        Load(f.checkFramebufferStatus, "glCheckFramebufferStatus");
        Load(f.genRenderbuffers, "glGenRenderbuffers");
        Load(f.deleteRenderbuffers, "glDeleteRenderbuffers");
        Load(f.bindRenderbuffer, "glBindRenderbuffer");
        Load(f.renderbufferStorage, "glRenderbufferStorage");
        return f;
    }();
    return fns;
}

// EGL context handle -> our wrapper, so Current() can answer from eglGetCurrentContext. Never
// destroyed: contexts held by static objects may unregister during exit.
struct Registry
{
    // Held for each access to map, since contexts may be created, looked up and destroyed on
    // different threads.
    std::mutex mutex;
    std::unordered_map<EGLContext, CEglContext*> map;
};

Registry& Contexts()
{
    static Registry* registry = new Registry;
    return *registry;
}

// Whatever is current on the calling thread, so a short switch to another context can be undone.
struct SavedCurrent
{
    // These initializers run when the object is constructed, so it has to be declared before the
    // switch it is meant to undo. The queries answer for the API bound on the thread, so
    // BindDesktopApi comes first.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext context = eglGetCurrentContext();
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface read = eglGetCurrentSurface(EGL_READ);

    // When nothing was current, the saved display is EGL_NO_DISPLAY and cannot be used for the
    // release; 'ours' supplies a valid one.
    void Restore(EGLDisplay ours) const
    {
        if (context != EGL_NO_CONTEXT && display != EGL_NO_DISPLAY)
            eglMakeCurrent(display, draw, read, context);
        else
            eglMakeCurrent(ours, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
};

// Parses the leading "major.minor" of a GL_VERSION string.
int GlVersionNumber(const char* version)
{
    // "4.6.0" gives 46 and a bare "3" gives 30, because minor stays 0. A null string or one that
    // does not start with a number gives 0, which Create treats as too old.
    int major = 0;
    int minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) < 1)
        return 0;
    return major * 10 + minor;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CEglDisplay

struct CEglDisplay::Impl
{
    EGLDisplay display = EGL_NO_DISPLAY;
    std::vector<EGLConfig> configs; // parallel to m_configs
};

CEglDisplay::CEglDisplay() : m_impl(new Impl) {}

// The display is never terminated (see Instance), so there is nothing to release here.
CEglDisplay::~CEglDisplay() = default;

// The first call opens the display and later calls return the same outcome. A failure is
// remembered too: it is not retried, and each later caller gets the same error text. The error
// string is written only on failure.
CEglDisplay* CEglDisplay::Instance(std::string* error)
{
    struct Outcome
    {
        CEglDisplay* display = nullptr;
        std::string error;
    };
    // Opened once; the object is deliberately kept to the end of the process (not destroyed by
    // static destructors) because contexts in other static objects may still need it then.
    static const Outcome outcome = []
    {
        Outcome out;
        // Asking with EGL_NO_DISPLAY yields the client extensions, which can be read before any
        // display exists.
        const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!HasExtension(clientExts, "EGL_MESA_platform_surfaceless"))
        {
            out.error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
            return out;
        }

        EGLDisplay dpy = EGL_NO_DISPLAY;
        using GetPlatformDisplay = EGLDisplay (*)(EGLenum, void*, const EGLAttrib*);
        using GetPlatformDisplayExt = EGLDisplay (*)(EGLenum, void*, const EGLint*);
        // Tries the core EGL 1.5 entry point first, then the extension's version. The two differ
        // in the type of their attribute list, hence the separate function types, though the list
        // passed is null in both cases.
        if (auto fn =
                reinterpret_cast<GetPlatformDisplay>(eglGetProcAddress("eglGetPlatformDisplay")))
            dpy = fn(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (dpy == EGL_NO_DISPLAY)
        {
            if (auto fn = reinterpret_cast<GetPlatformDisplayExt>(
                    eglGetProcAddress("eglGetPlatformDisplayEXT")))
                dpy = fn(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
        if (dpy == EGL_NO_DISPLAY)
        {
            out.error = EglErrorText("eglGetPlatformDisplay(surfaceless)");
            return out;
        }

        EGLint major = 0;
        EGLint minor = 0;
        if (!eglInitialize(dpy, &major, &minor))
        {
            out.error = EglErrorText("eglInitialize");
            return out;
        }
        if (!eglBindAPI(EGL_OPENGL_API))
        {
            // The error text is taken before eglTerminate, which would replace the error code.
            out.error = EglErrorText("eglBindAPI(EGL_OPENGL_API)");
            eglTerminate(dpy);
            return out;
        }

        auto* display = new CEglDisplay;
        display->m_impl->display = dpy;

        EGLint total = 0;
        // The first call asks only for the count, the second fills the array, and the array is
        // then cut to what was really delivered. With no configurations the display still counts
        // as opened; Create then finds no matching id.
        eglGetConfigs(dpy, nullptr, 0, &total);
        std::vector<EGLConfig> all(static_cast<size_t>(total > 0 ? total : 0));
        EGLint got = 0;
        if (total > 0)
            eglGetConfigs(dpy, all.data(), total, &got);
        all.resize(static_cast<size_t>(got > 0 ? got : 0));

        for (EGLConfig cfg : all)
        {
            auto attrib = [&](EGLint name)
            {
                EGLint value = 0;
                eglGetConfigAttrib(dpy, cfg, name, &value);
                return static_cast<int>(value);
            };
            // Keeps configurations that can carry a desktop OpenGL context and hold RGB rather
            // than luminance colour. Surface types are not examined because drawing goes to
            // framebuffer objects, never to an EGL surface.
            if (!(attrib(EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT))
                continue;
            if (attrib(EGL_COLOR_BUFFER_TYPE) != EGL_RGB_BUFFER)
                continue;
            EglConfigInfo info;
            info.configId = attrib(EGL_CONFIG_ID);
            info.redBits = attrib(EGL_RED_SIZE);
            info.greenBits = attrib(EGL_GREEN_SIZE);
            info.blueBits = attrib(EGL_BLUE_SIZE);
            info.alphaBits = attrib(EGL_ALPHA_SIZE);
            info.depthBits = attrib(EGL_DEPTH_SIZE);
            info.stencilBits = attrib(EGL_STENCIL_SIZE);
            // Both lists grow together, so one index names the same configuration in each; Create
            // depends on this.
            display->m_configs.push_back(info);
            display->m_impl->configs.push_back(cfg);
        }
        // Set only here, so the early returns above leave it null, which is how failure is
        // recognised below.
        out.display = display;
        return out;
    }();

    if (!outcome.display)
        SetError(error, outcome.error);
    return outcome.display;
}

// ---------------------------------------------------------------------------------------------
// CEglContext

struct CEglContext::Impl
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // OpenGL object names; 0 means not created. FreeTarget and PrepareTarget decide by these
    // values what to delete or generate.
    GLuint framebuffer = 0;
    GLuint colorBuffer = 0;
    GLuint depthBuffer = 0;

    // Speaks for the calling thread only: a context current on another thread gives false here.
    bool IsCurrent() const
    {
        return context != EGL_NO_CONTEXT && eglGetCurrentContext() == context;
    }
};

CEglContext::CEglContext() : m_impl(new Impl) {}

// Picks the configuration, creates a context, makes it current briefly to inspect it, restores the
// previous one and registers the result. The new context is therefore not left current and has no
// render target: the caller uses MakeCurrent and then PrepareTarget. Failures return null with a
// reason in 'error'.
std::unique_ptr<CEglContext> CEglContext::Create(const EglConfigInfo& config, std::string* error)
{
    CEglDisplay* display = CEglDisplay::Instance(error);
    if (!display)
        return nullptr;

    // Only configId of the caller's record is used; the index found here then selects the
    // EGLConfig handle from the parallel list.
    size_t index = 0;
    while (index < display->m_configs.size() &&
           display->m_configs[index].configId != config.configId)
        ++index;
    if (index == display->m_configs.size())
    {
        SetError(error,
                 "no OpenGL-capable EGL configuration with id " + std::to_string(config.configId));
        return nullptr;
    }
    if (!Fbo().Complete())
    {
        SetError(error, "the OpenGL driver offers no framebuffer-object functions");
        return nullptr;
    }

    BindDesktopApi();
    EGLDisplay dpy = display->m_impl->display;
    EGLConfig eglConfig = display->m_impl->configs[index];
    // Ask for the compatibility profile explicitly; a driver that does not know the attribute
    // gets a plain request, and the profile is checked below either way.
    const EGLint compatAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, eglConfig, EGL_NO_CONTEXT, compatAttribs);
    if (ctx == EGL_NO_CONTEXT)
        ctx = eglCreateContext(dpy, eglConfig, EGL_NO_CONTEXT, nullptr);
    if (ctx == EGL_NO_CONTEXT)
    {
        SetError(error, EglErrorText("eglCreateContext"));
        return nullptr;
    }

    // Immediate mode, lighting and display lists need a compatibility context with framebuffer
    // objects (OpenGL 3.0 or later); look once, then put back what was current.
    const SavedCurrent saved;
    // Faults are collected here instead of returning at once, so that the previous context is
    // restored on every path before ctx is destroyed.
    std::string problem;
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx))
    {
        problem = EglErrorText("eglMakeCurrent(surfaceless)");
    }
    else
    {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const int number = GlVersionNumber(version);
        GLint profile = 0;
        // The profile mask exists from OpenGL 3.2 on, and asking an older context would raise an
        // OpenGL error. Version 3.1 gives 31, skips the query and passes with profile 0; version
        // 2.1 gives 21 and is refused below.
        if (number >= 32)
            glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        if (number < 30)
            problem = std::string("OpenGL 3.0 or later is needed, the context has ") +
                      (version ? version : "no version");
        else if (profile & GL_CONTEXT_CORE_PROFILE_BIT)
            problem = std::string("the driver gave a core-profile context: ") + version;
    }
    saved.Restore(dpy);
    if (!problem.empty())
    {
        eglDestroyContext(dpy, ctx);
        SetError(error, problem);
        return nullptr;
    }

    std::unique_ptr<CEglContext> result(new CEglContext);
    result->m_impl->display = dpy;
    result->m_impl->context = ctx;
    result->m_config = display->m_configs[index]; // the display's own record of the config
    {
        Registry& reg = Contexts();
        std::lock_guard<std::mutex> lock(reg.mutex);
        // The registry holds a plain pointer while the caller owns the object. Moving the
        // unique_ptr does not change the address, and the destructor removes the entry.
        reg.map[ctx] = result.get();
    }
    return result;
}

// The order matters: unregister first, so Current() cannot hand out an object being destroyed;
// then delete the render target while the context still exists; then release the context if it is
// current, and destroy it last.
CEglContext::~CEglContext()
{
    {
        Registry& reg = Contexts();
        std::lock_guard<std::mutex> lock(reg.mutex);
        reg.map.erase(m_impl->context);
    }
    BindDesktopApi();
    EGLDisplay dpy = m_impl->display;
    if (m_impl->framebuffer || m_impl->colorBuffer || m_impl->depthBuffer)
    {
        // The target's names mean something only inside their own context, so it has to be current
        // for deletion. If it is not, it is switched in briefly and the previous context is put
        // back.
        if (m_impl->IsCurrent())
        {
            FreeTarget();
        }
        else
        {
            const SavedCurrent saved;
            // If the switch fails, for example because another thread holds the context,
            // FreeTarget is skipped; the objects are not shared with other contexts and go when
            // this one is destroyed.
            if (eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, m_impl->context))
                FreeTarget();
            saved.Restore(dpy);
        }
    }
    // EGL postpones destroying a context while it is current, so it is released first.
    if (m_impl->IsCurrent())
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, m_impl->context);
}

bool CEglContext::MakeCurrent()
{
    BindDesktopApi();
    if (!eglMakeCurrent(m_impl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_impl->context))
        return false;
    // Puts the target back in place in case other code bound a different framebuffer in this
    // context. Before the first PrepareTarget there is nothing to bind and, without a surface,
    // nothing to draw into.
    if (m_impl->framebuffer)
        Fbo().bindFramebuffer(GL_FRAMEBUFFER, m_impl->framebuffer);
    return true;
}

// Static, because it releases whichever desktop OpenGL context the thread has and needs only the
// shared display. If the display could not be opened, there is no context of ours to release.
void CEglContext::ReleaseCurrent()
{
    CEglDisplay* display = CEglDisplay::Instance(nullptr);
    if (!display)
        return;
    BindDesktopApi();
    eglMakeCurrent(display->m_impl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

CEglContext* CEglContext::Current()
{
    if (!CEglDisplay::Instance(nullptr))
        return nullptr;
    BindDesktopApi();
    EGLContext ctx = eglGetCurrentContext();
    if (ctx == EGL_NO_CONTEXT)
        return nullptr;
    Registry& reg = Contexts();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.map.find(ctx);
    // A current context that was not made by Create is absent from the registry and gives null.
    return it == reg.map.end() ? nullptr : it->second;
}

// The context must be current, which both callers check first. Clearing names and size together
// makes the next PrepareTarget build from scratch and ReadPixels return nothing.
void CEglContext::FreeTarget()
{
    const FboFunctions& gl = Fbo();
    if (m_impl->framebuffer)
        gl.deleteFramebuffers(1, &m_impl->framebuffer);
    if (m_impl->colorBuffer)
        gl.deleteRenderbuffers(1, &m_impl->colorBuffer);
    if (m_impl->depthBuffer)
        gl.deleteRenderbuffers(1, &m_impl->depthBuffer);
    m_impl->framebuffer = 0;
    m_impl->colorBuffer = 0;
    m_impl->depthBuffer = 0;
    m_width = 0;
    m_height = 0;
}

// Sizes the offscreen target and leaves it bound. When the context is not current nothing changes;
// any other failure leaves the context with no target at all, even if it had one before.
bool CEglContext::PrepareTarget(int width, int height)
{
    if (!m_impl->IsCurrent())
        return false;
    const FboFunctions& gl = Fbo();

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize)
    {
        FreeTarget();
        return false;
    }
    // An unchanged size only rebinds, so the picture already drawn is kept. A new size reallocates
    // the storage, and the old contents are lost.
    if (m_impl->framebuffer && width == m_width && height == m_height)
    {
        gl.bindFramebuffer(GL_FRAMEBUFFER, m_impl->framebuffer);
        return true;
    }

    // The renderbuffer binding is the only other state touched; it is put back at the end.
    GLint previousRenderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);

    // On a resize the existing names are kept and only their storage is replaced.
    if (!m_impl->framebuffer)
        gl.genFramebuffers(1, &m_impl->framebuffer);
    if (!m_impl->colorBuffer)
        gl.genRenderbuffers(1, &m_impl->colorBuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_impl->framebuffer);

    gl.bindRenderbuffer(GL_RENDERBUFFER, m_impl->colorBuffer);
    // Colour is RGBA8 whatever the configuration's colour bits are, which matches the four bytes
    // per pixel that ReadPixels delivers.
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                               m_impl->colorBuffer);

    // Depth precision follows the configuration; with stencil bits as well, one packed
    // depth-stencil buffer serves both attachments.
    const int depthBits = m_config.depthBits;
    const int stencilBits = m_config.stencilBits;
    GLenum depthFormat = 0;
    GLenum attachment = GL_DEPTH_ATTACHMENT;
    // Depth 16 with stencil 8 takes the packed 24/8 format, so depth may come out finer than
    // asked. Without stencil, 32 bits select COMPONENT32, 24 select COMPONENT24 and 16 select
    // COMPONENT16. With neither depth nor stencil, depthFormat stays 0 and nothing is attached.
    if (depthBits > 0 && stencilBits > 0)
    {
        depthFormat = GL_DEPTH24_STENCIL8;
        attachment = GL_DEPTH_STENCIL_ATTACHMENT;
    }
    else if (depthBits > 24)
        depthFormat = GL_DEPTH_COMPONENT32;
    else if (depthBits > 16)
        depthFormat = GL_DEPTH_COMPONENT24;
    else if (depthBits > 0)
        depthFormat = GL_DEPTH_COMPONENT16;
    else if (stencilBits > 0)
    {
        depthFormat = GL_STENCIL_INDEX8;
        attachment = GL_STENCIL_ATTACHMENT;
    }

    // Separate so that the retry below can run it again: the buffer name is generated once, and a
    // second call just gives it new storage.
    auto attachDepth = [&](GLenum format)
    {
        if (!m_impl->depthBuffer)
            gl.genRenderbuffers(1, &m_impl->depthBuffer);
        gl.bindRenderbuffer(GL_RENDERBUFFER, m_impl->depthBuffer);
        gl.renderbufferStorage(GL_RENDERBUFFER, format, width, height);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER,
                                   m_impl->depthBuffer);
    };
    if (depthFormat)
        attachDepth(depthFormat);

    GLenum status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
    // OpenGL does not oblige drivers to render with 32-bit integer depth, so this one format gets
    // a second try at 24 bits. Other formats have no fallback.
    if (status != GL_FRAMEBUFFER_COMPLETE && depthFormat == GL_DEPTH_COMPONENT32)
    {
        attachDepth(GL_DEPTH_COMPONENT24);
        status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
    }
    // Done before the status is judged, so success and failure both restore the binding.
    gl.bindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));

    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        FreeTarget();
        return false;
    }
    // The size is stored only once the target is complete, since the early return above and
    // ReadPixels take it as the size of a usable target.
    m_width = width;
    m_height = height;
    return true;
}

// Returns RGBA bytes, top row first; an empty vector means there was no current context or no
// target. It reads the bound framebuffer without binding one itself, relying on PrepareTarget or
// MakeCurrent having left the target bound.
void CEglContext::ReadPixels(std::vector<unsigned char>& rgba) const
{
    if (!m_impl->IsCurrent() || m_width <= 0 || m_height <= 0)
    {
        rgba.clear();
        return;
    }
    // A 640 x 480 target has rows of 2560 bytes and needs 1228800 bytes in all. Widening to size_t
    // before multiplying keeps large sizes from overflowing int.
    const size_t rowBytes = static_cast<size_t>(m_width) * 4;
    rgba.resize(rowBytes * static_cast<size_t>(m_height));

    // Tightly packed rows whatever the caller's pack state; restored afterwards.
    GLint alignment = 4;
    GLint rowLength = 0;
    GLint skipRows = 0;
    GLint skipPixels = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    // Four-byte pixels make every row a multiple of 4, so this alignment adds no padding. A row
    // length of 0 means the width being read; a larger leftover value, or leftover skips, would
    // make OpenGL write past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);

    // OpenGL returns the bottom row first; callers want the top row first.
    for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom)
    {
        // Rows are swapped in place from both ends. With a height of 5, rows 0 and 4 change
        // places, then 1 and 3, and the middle row 2 stays.
        unsigned char* a = rgba.data() + rowBytes * static_cast<size_t>(top);
        unsigned char* b = rgba.data() + rowBytes * static_cast<size_t>(bottom);
        std::swap_ranges(a, a + rowBytes, b);
    }
}
