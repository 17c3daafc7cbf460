/*
 * Checks IsSoftwareGlRenderer against OpenGL renderer strings. Software rasteriser names, and an
 * empty string, count as software. Hardware chip names do not, even one whose text carries
 * compiler and kernel versions.
 */
#include <gtest/gtest.h>

#include "browser/ViewRendering.h"

namespace {

TEST(ViewRendering, SoftwareOpenGlIsToldFromAGraphicsChip) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI Intel(R) HD Graphics (Software Rasterizer)", true},
        {"Google SwiftShader", true},
        {"", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(browser::IsSoftwareGlRenderer(c.renderer), c.software) << c.renderer;
    }
}

}  // namespace
