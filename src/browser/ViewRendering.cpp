/*
 * Picks how web views are drawn by asking OpenGL which renderer it gets. GlRenderer opens a
 * throw-away context on an offscreen surface, IsSoftwareGlRenderer looks for known software
 * rasterisers, and ChooseViewRendering switches Qt Quick to software drawing when one is found.
 */
#include "browser/ViewRendering.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <array>

#include "support/Log.h"

namespace browser {

namespace {

// GL_RENDERER of the OpenGL of a throw-away context; empty when there is none.
std::string GlRenderer() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    // Without a context, or without a current surface, there is no usable OpenGL; the empty result
    // then counts as software.
    if (!context.create() || !context.makeCurrent(&surface)) {
        return {};
    }
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::string renderer = text != nullptr ? text : "";
    context.doneCurrent();
    return renderer;
}

}  // namespace

bool IsSoftwareGlRenderer(const std::string& renderer) {
    constexpr std::array SoftwareRenderers = {"llvmpipe", "softpipe", "swrast", "SwiftShader",
                                              "Software Rasterizer"};
    if (renderer.empty()) {
        return true;
    }
    for (const char* name : SoftwareRenderers) {
        // This is a case-sensitive substring match, so a renderer string such as "llvmpipe (LLVM
        // ...)" contains llvmpipe and counts as software.
        if (renderer.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void ChooseViewRendering() {
    const std::string renderer = GlRenderer();
    if (!IsSoftwareGlRenderer(renderer)) {
        hoplib::Log(hoplib::LogLevelProgress, L"web views drawn with OpenGL (%s)",
                    renderer.c_str());
        return;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    hoplib::Log(hoplib::LogLevelProgress, L"web views drawn in software (OpenGL: %s)",
                renderer.empty() ? "none" : renderer.c_str());
}

}  // namespace browser
