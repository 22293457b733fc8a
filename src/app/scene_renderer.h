#pragma once

#include <QString>

#include <optional>

// How Qt Quick draws Zavik's windows. Where the OpenGL driver rasterises on the CPU (llvmpipe, softpipe,
// swrast: virtual machines, remote desktops, servers without a GPU) the scene graph's effects and
// layers cost seconds a frame, while Qt's own software renderer draws the same windows at once; there
// the software renderer is chosen before the first window exists. ZAVIK_RENDERER=opengl|software
// chooses by hand.
namespace SceneRenderer {

enum class Backend { openGL, software };

// "opengl" or "software", in any letter case and with blanks around; anything else names none.
std::optional<Backend> named(const QString &name);
// Whether a GL_RENDERER string names a driver that rasterises on the CPU.
bool isSoftwareRasterizer(const QString &glRenderer);
// The backend for a GL driver that calls itself `glRenderer` (empty: no OpenGL context could be made),
// unless `requested` (the value of ZAVIK_RENDERER) names one.
Backend choose(const QString &glRenderer, const QString &requested);

// The GL_RENDERER string of a context made the way Qt Quick makes its own; empty when none can be made.
QString probeGLRenderer();
// Makes the choice for this process and logs it; after the application object, before any window.
Backend apply();

} // namespace SceneRenderer
