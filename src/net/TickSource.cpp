/*
 * Wraps hoplib::TickCount as the sockets' default millisecond clock.
 */
#include "net/TickSource.h"

#include "support/TickCount.h"

namespace hoplib::inet::socket {

TickSource SystemTickSource() {
    return [] { return hoplib::TickCount(); };
}

}  // namespace hoplib::inet::socket
