/*
 * Checks on a real screen that OpenGL drawn into a child window shows, and that a simulated mouse
 * press reaches the window below the pointer.
 */
#include "support/Screen.h"
#include "support/Wait.h"

#include <windows.h>

#include <GL/glew.h>

// Debian's own Wine fails this: see scripts/recipes/wine-win64.
TEST(Rig, ShowsOpenGLDrawnIntoAChildWindow)
{
    const HWND top = CreateWindowW(L"BUTTON", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr);
    const HWND child =
        CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 100, 100, 100, 100, top, nullptr, nullptr, nullptr);
    const HDC dc = GetDC(child);
    const PIXELFORMATDESCRIPTOR format{.nSize = sizeof(format),
                                       .nVersion = 1,
                                       .dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,
                                       .cColorBits = 24};
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &format), &format));
    const HGLRC context = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, context));

    // Draws anew at each look, as a single frame may not be on the screen yet. The child covers
    // 100 to 200 both ways, so 150, 150 is its middle.
    EXPECT_TRUE(test::ScreenShows([&](const test::Picture& screen) {
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SwapBuffers(dc);
        return screen.At({150, 150}) == test::Rgb{255, 0, 255};
    }));

    // Outside the child, so the press goes to the button, which captures the mouse while it is
    // held.
    test::Mouse::Press({20, 20});
    EXPECT_TRUE(test::WaitFor([&] { return GetCapture() == top; }));
    test::Mouse::Release({20, 20});

    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    DestroyWindow(top);
}
