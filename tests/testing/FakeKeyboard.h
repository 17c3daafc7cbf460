#pragma once

// Presses and releases the key of this key-symbol name ("F5") on the X display in DISPLAY
// through XTEST, as a keyboard would. False without a display or XTEST.
bool TypeKey(const char* keySymbolName);
