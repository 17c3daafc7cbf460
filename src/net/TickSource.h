#pragma once

#include <cstdint>
#include <functional>

namespace hoplib::inet::socket {

// Millisecond clock of the sockets; tests install their own to drive idle and trim time-outs.
using TickSource = std::function<uint64_t()>;

// hoplib::TickCount.
TickSource SystemTickSource();

}  // namespace hoplib::inet::socket
