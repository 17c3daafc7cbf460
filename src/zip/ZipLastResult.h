#pragma once

#include "zip/ZipReader.h"

namespace settings {

// Stores the result as the process-wide last result and returns it.
ZipResult RecordZipResult(ZipResult result);

}  // namespace settings
