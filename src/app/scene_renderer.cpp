/*
 * Settles the Qt Quick backend for the whole process. `apply` reads ZAVIK_RENDERER, probes the
 * OpenGL driver only when that variable names no backend, and lets `choose` decide from the two
 * strings. Qt is told of the result only for software or a choice by hand.
 */
#include "app/scene_renderer.h"

#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSceneRenderer, "cc.vessam.zavik.Windows")

namespace SceneRenderer {

std::optional<Backend> named(const QString &name)
{
    const QString folded = name.trimmed().toLower();
    if (folded == u"opengl") return Backend::openGL;
    if (folded == u"software") return Backend::software;
    return std::nullopt;
}

bool isSoftwareRasterizer(const QString &glRenderer)
{
    // Mesa's three CPU drivers; the oldest names itself "Software Rasterizer" rather than swrast.
    static const QStringList markers = {QStringLiteral("llvmpipe"), QStringLiteral("softpipe"),
                                        QStringLiteral("swrast"), QStringLiteral("software rasterizer")};
    // Looked for inside the name, since drivers add details around it: "llvmpipe (LLVM, 256 bits)"
    // matches the first marker.
    return std::ranges::any_of(
        markers, [&glRenderer](const QString &marker) { return glRenderer.contains(marker, Qt::CaseInsensitive); });
}

Backend choose(const QString &glRenderer, const QString &requested)
{
    // A choice by hand beats the driver check, so "opengl" keeps OpenGL even on llvmpipe.
    if (const std::optional<Backend> byHand = named(requested)) return *byHand;
    if (glRenderer.trimmed().isEmpty() || isSoftwareRasterizer(glRenderer)) return Backend::software;
    return Backend::openGL;
}

QString probeGLRenderer()
{
    QOpenGLContext context;
    if (!context.create()) return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return {};
    // The string belongs to the driver and may be null, so it is copied while the context is still
    // current.
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

Backend apply()
{
    const QString requested = qEnvironmentVariable("ZAVIK_RENDERER");
    const std::optional<Backend> byHand = named(requested);
    // A blank value counts as unset and gets no warning.
    if (!byHand && !requested.trimmed().isEmpty())
        qCWarning(lcSceneRenderer,
                  "ZAVIK_RENDERER=%s names no renderer (opengl or software); choosing by the "
                  "graphics driver",
                  qPrintable(requested));
    // With a choice by hand no context is created; the empty name cannot tip `choose` to software,
    // because it looks at `requested` first.
    const QString glRenderer = byHand ? QString() : probeGLRenderer();
    const Backend backend = choose(glRenderer, requested);
    if (backend == Backend::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    else if (byHand)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Otherwise Qt's own choice stands, and with it QT_QUICK_BACKEND and QSG_RHI_BACKEND.
    const char *backendName = backend == Backend::software ? "software" : "OpenGL";
    if (byHand)
        qCInfo(lcSceneRenderer, "Drawing windows with the %s renderer, as ZAVIK_RENDERER asks", backendName);
    else
        qCInfo(lcSceneRenderer, "Drawing windows with the %s renderer (OpenGL driver: %s)", backendName,
               glRenderer.isEmpty() ? "none" : qPrintable(glRenderer));
    return backend;
}

} // namespace SceneRenderer
