#pragma once

#include <functional>

namespace platform {

// Runs work soon on the thread of the application's event loop, from any thread; without an
// application object it is dropped.
void RunOnUiThread(std::function<void()> work);

}  // namespace platform
