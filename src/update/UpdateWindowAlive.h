#pragma once

namespace update {

// Set once the update window has finished its set-up; cleared by the restart button and when the
// window goes. Completions that arrive while it is clear are ignored.
bool UpdateWindowAlive();
void SetUpdateWindowAlive(bool alive);

}  // namespace update
