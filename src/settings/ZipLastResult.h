#pragma once

#include "settings/ZipReader.h"

namespace settings {

// Stores the result as the process-wide last result and returns it.
ZipResult RecordZipResult(ZipResult result);

}  // namespace settings
