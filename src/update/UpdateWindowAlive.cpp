/*
 * Keeps the update window's alive flag in one atomic, so any thread can read or set it.
 */
#include "update/UpdateWindowAlive.h"

#include <atomic>

namespace update {

namespace {

std::atomic<bool> g_alive{false};

}  // namespace

bool UpdateWindowAlive() {
    return g_alive.load();
}

void SetUpdateWindowAlive(bool alive) {
    g_alive.store(alive);
}

}  // namespace update
