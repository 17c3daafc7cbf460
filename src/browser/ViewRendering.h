#pragma once

#include <string>

namespace browser {

// Whether this OpenGL renderer (GL_RENDERER) draws on the processor rather than a graphics chip.
bool IsSoftwareGlRenderer(const std::string& renderer);

// Chooses how the web views reach the screen: through OpenGL where a graphics chip draws it, else
// in software, which costs a fraction of the processor time that emulated OpenGL takes for the
// same frames. Call once the application object exists, before the first web view.
void ChooseViewRendering();

}  // namespace browser
