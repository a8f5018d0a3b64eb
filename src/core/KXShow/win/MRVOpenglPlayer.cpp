#include "KXShow/win/MRVOpenglPlayer.h"

#include "kxbase/KXLog.h"

#include <GL/glew.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace {

constexpr int kMessageDeleteContext = 1000;
constexpr int kMessageTakeDC = 1001;
constexpr int kFirstVersionWithShaders = 2;

bool ChooseFormat(HDC dc)
{
    // A window keeps its format for life, and has one when an earlier stream has played in it.
    if (GetPixelFormat(dc) != 0)
        return true;

    const PIXELFORMATDESCRIPTOR descriptor{.nSize = sizeof(descriptor),
                                           .nVersion = 1,
                                           .dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL,
                                           .iPixelType = PFD_TYPE_RGBA,
                                           .cColorBits = 32,
                                           .cRedBits = 8,
                                           .cGreenBits = 8,
                                           .cBlueBits = 8,
                                           .cDepthBits = 24,
                                           .cStencilBits = 8};
    const int format = ChoosePixelFormat(dc, &descriptor);
    if (format == 0) {
        KX_Log("pixel format not found");
        return false;
    }
    if (!SetPixelFormat(dc, format, &descriptor)) {
        KX_Log("SetPixelFormat failed!");
        return false;
    }
    return true;
}

bool ContextHasShaders()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 1;
    int minor = 1;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        return false;
    KX_Log("opengl version = %s, major = %d, minor = %d", version, major, minor);
    return major >= kFirstVersionWithShaders;
}

// GLEW's entry points are process-wide, and other threads draw through them: they are loaded only once.
bool LoadEntryPoints()
{
    static CKXMutex lock;
    static bool loaded = false;

    const CKXGuard guard(lock);
    if (!loaded) {
        glewExperimental = GL_TRUE;
        const GLenum result = glewInit();
        if (result != GLEW_OK)
            KX_Log("glewInit Failed, ret = %d", int(result));
        loaded = result == GLEW_OK && GLEW_VERSION_2_0;
    }
    return loaded;
}

// A show ends on its own worker, so a window's next show may build a context while the last one's renderer deletes its
// own. Each window's contexts are therefore built and deleted one at a time.
std::shared_ptr<CKXMutex> ContextLockOf(HWND window)
{
    static CKXMutex lock;
    static std::map<HWND, std::weak_ptr<CKXMutex>> locks;

    const CKXGuard guard(lock);
    std::erase_if(locks, [](const auto& entry) { return entry.second.expired(); });
    std::shared_ptr<CKXMutex> shared = locks[window].lock();
    if (!shared)
        locks[window] = shared = std::make_shared<CKXMutex>();
    return shared;
}

// For the log, which shows that the process's OpenGL had started elsewhere before.
void NoteFirstContext()
{
    static std::once_flag noted;
    std::call_once(
        noted, [] { KX_Log("first OpenGL context on thread %lu", static_cast<unsigned long>(GetCurrentThreadId())); });
}

bool Covers(const KXRect& placement, KXSize window)
{
    return placement.left <= 0 && placement.top <= 0 && placement.right >= window.width &&
           placement.bottom >= window.height;
}

} // namespace

MRVOpenglPlayer::WindowPlace MRVOpenglPlayer::PlaceOf(HWND window)
{
    return {WindowRectOf(window), GetAncestor(window, GA_ROOT)};
}

MRVOpenglPlayer::MRVOpenglPlayer(HWND window, PictureKind kind)
    : m_window(window), m_kind(kind), m_contextLock(ContextLockOf(window))
{
    m_worker.Attach(this, KXCallback<&MRVOpenglPlayer::WorkerProc>);
}

MRVOpenglPlayer::~MRVOpenglPlayer()
{
    if (m_worker.IsRunning() && m_worker.PostToContext(this, kMessageDeleteContext) == kOk)
        m_contextDeleted.Wait();
    m_worker.Detach(this, KXCallback<&MRVOpenglPlayer::WorkerProc>);
}

void MRVOpenglPlayer::WorkerProc(const CKXMessageT* message, uint64_t /*tick*/, int* /*wait*/)
{
    if (!m_ready)
        Prepare();
    if (message && message->id == kMessageDeleteContext)
        DeleteContext();
    else if (message && message->id == kMessageTakeDC)
        TakeDC();
}

void MRVOpenglPlayer::TakeDC()
{
    m_dc.emplace(m_window);
    m_dcTaken.Set();
}

void MRVOpenglPlayer::Prepare()
{
    const CKXGuard guard(*m_contextLock);
    if (InitContext() && ContextHasShaders() && LoadEntryPoints())
        m_program = GlPictureProgram::Create(m_kind);
    wglMakeCurrent(nullptr, nullptr);
    m_ready = true;
    // The window's own thread may have painted it, a notice or a logo, while its pixel format was being set here, and
    // under Wine such a paint can be lost for good. It is painted once more now that the context is made.
    InvalidateRect(m_window, nullptr, TRUE);
}

bool MRVOpenglPlayer::InitContext()
{
    m_place = PlaceOf(m_window);
    const HDC dc = m_dc.emplace(m_window);
    if (!ChooseFormat(dc))
        return false;
    m_context = wglCreateContext(dc);
    if (m_context)
        NoteFirstContext();
    return m_context && wglMakeCurrent(dc, m_context);
}

void MRVOpenglPlayer::DeleteContext()
{
    const CKXGuard guard(*m_contextLock);
    if (m_context)
        wglDeleteContext(m_context);
    m_dc.reset();
    m_contextDeleted.Set();
}

// The panel moves and re-parents its cells on its own thread while they play. The kept DC follows a move only through
// the system's note of it, and Wine loses a note that meets the DC's own update on the drawing thread: the DC would go
// on drawing where the window was, or into the top-level window that it has left, until the next move. So the DC is
// taken anew whenever the window is found to have moved since the last draw; by the worker, as a DC is given back on
// the thread that took it.
void MRVOpenglPlayer::FollowWindow()
{
    const WindowPlace place = PlaceOf(m_window);
    if (place == m_place)
        return;
    m_place = place;
    if (m_worker.PostToContext(this, kMessageTakeDC) == kOk)
        m_dcTaken.Wait();
}

int MRVOpenglPlayer::Draw(const PlanarPicture& picture, KXSize window, const KXRect& placement)
{
    if (!m_ready || !m_program)
        return kFailed;
    FollowWindow();
    if (!wglMakeCurrent(*m_dc, m_context))
        return kFailed;

    if (!Covers(placement, window))
        glClear(GL_COLOR_BUFFER_BIT);
    // OpenGL counts rows from the bottom.
    glViewport(placement.left, window.height - placement.bottom, placement.Width(), placement.Height());
    m_program->Draw(picture);
    // The window has no back buffer: SwapBuffers and the release flush the picture to it, so a glFlush of its own
    // would only send it to the screen a second time.
    SwapBuffers(*m_dc);
    wglMakeCurrent(nullptr, nullptr);
    return kOk;
}
