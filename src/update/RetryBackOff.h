#pragma once

namespace update {

// A download that arrived but cannot be kept (its hash does not match, or it cannot be written)
// is asked for again after 1, 2, 4 ... seconds, at most this long apart.
constexpr int MaxBackOffMs = 30000;

// The wait before retry number failures (1 for the first).
constexpr int BackOffMs(int failures) {
    int delay = 1000;
    for (int i = 1; i < failures && delay < MaxBackOffMs; ++i) {
        delay *= 2;
    }
    return delay < MaxBackOffMs ? delay : MaxBackOffMs;
}

}  // namespace update
