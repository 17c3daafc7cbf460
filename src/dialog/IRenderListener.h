#pragma once

namespace launcher {

// Receives the requests of translucent elements whose look changed.
class IRenderListener {
public:
    virtual ~IRenderListener() = default;
    virtual void OnRenderRequest() = 0;
};

}  // namespace launcher
