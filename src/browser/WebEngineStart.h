#pragma once

namespace browser {

// What the embedded web engine needs before the application object exists: shared graphics
// contexts, and no sandbox when running as root (the engine refuses to start otherwise).
void PrepareWebEngine();

}  // namespace browser
