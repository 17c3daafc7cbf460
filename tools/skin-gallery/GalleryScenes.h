#pragma once

#include <QString>

#include "DemoPictures.h"

namespace gallery {

// Renders every control state into PNG files in the folder; false when a file cannot be written.
bool RenderGallery(const DemoPictures& pictures, const QString& outDir);

}  // namespace gallery
