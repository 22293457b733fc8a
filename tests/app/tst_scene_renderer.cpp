// Which scene graph draws the windows, from the OpenGL driver's name and the user's ZAVIK_RENDERER.

#include "app/scene_renderer.h"

#include <QTest>

using SceneRenderer::Backend;

// Lets the enum be stored in a QTest column and fetched again; the macro has to stand at global
// scope.
Q_DECLARE_METATYPE(SceneRenderer::Backend)

class TestSceneRenderer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows with an empty request test the driver's name alone; the later ones set a request
    // against it.
    void choice_data()
    {
        QTest::addColumn<QString>("glRenderer");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<Backend>("expected");
        // What Mesa's CPU drivers call themselves, among real GPUs'.
        QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)"
                                  << "" << Backend::software;
        // The comparison must ignore case.
        QTest::newRow("llvmpipe, other case") << "LLVMpipe (LLVM 11.0.1, 128 bits)"
                                              << "" << Backend::software;
        QTest::newRow("softpipe") << "softpipe"
                                  << "" << Backend::software;
        // The telling word stands at the end, so looking at the start of the name is not enough.
        QTest::newRow("swrast") << "Gallium 0.4 on swrast"
                                << "" << Backend::software;
        QTest::newRow("classic software rasterizer") << "Software Rasterizer"
                                                     << "" << Backend::software;
        // The virtual GPU puts the host's renderer in brackets. Drawing still ends on the CPU, so
        // the inner name decides.
        QTest::newRow("virtual GPU over llvmpipe") << "virgl (llvmpipe (LLVM 15.0.6, 256 bits))"
                                                   << "" << Backend::software;
        // An empty name means no driver answered, which counts as software and not as an unknown
        // GPU.
        QTest::newRow("no OpenGL at all") << ""
                                          << "" << Backend::software;
        QTest::newRow("Intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"
                               << "" << Backend::openGL;
        // "LLVM" alone is no sign of a CPU driver: this GPU's name contains it as well, and so
        // does VMware's below. Shortening the match from "llvmpipe" to "llvm" would send both to
        // software.
        QTest::newRow("AMD") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)"
                             << "" << Backend::openGL;
        QTest::newRow("NVIDIA") << "NVIDIA GeForce RTX 3060/PCIe/SSE2"
                                << "" << Backend::openGL;
        QTest::newRow("VMware's GPU") << "SVGA3D; build: RELEASE;  LLVM;"
                                      << "" << Backend::openGL;
        // The user's choice wins both ways; an unknown value leaves the choice to the driver.
        QTest::newRow("opengl asked on llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)"
                                                  << "opengl" << Backend::openGL;
        QTest::newRow("software asked on a GPU") << "NVIDIA GeForce RTX 3060/PCIe/SSE2"
                                                 << "software" << Backend::software;
        // The driver alone would give software, so openGL here proves that the request is trimmed
        // and compared without regard to case.
        QTest::newRow("asked in capitals with blanks") << "llvmpipe"
                                                       << " OpenGL " << Backend::openGL;
        // Together with the next row this shows that an unknown request has no default of its own:
        // the same rule gives openGL on the GPU and software on llvmpipe. "gl" is not taken as
        // short for "opengl".
        QTest::newRow("unknown request, GPU") << "NVIDIA GeForce RTX 3060/PCIe/SSE2"
                                              << "vulkan" << Backend::openGL;
        QTest::newRow("unknown request, llvmpipe") << "llvmpipe"
                                                   << "gl" << Backend::software;
    }
    void choice()
    {
        QFETCH(QString, glRenderer);
        QFETCH(QString, requested);
        QFETCH(Backend, expected);
        // The choice depends on two strings alone, so no OpenGL context is needed and the guiless
        // main below suffices.
        QCOMPARE(SceneRenderer::choose(glRenderer, requested), expected);
    }
};

QTEST_GUILESS_MAIN(TestSceneRenderer)
#include "tst_scene_renderer.moc"
