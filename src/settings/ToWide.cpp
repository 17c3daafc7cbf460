/*
 * Converts UTF-8 text to a wide string through the shared converter.
 */
#include "settings/ToWide.h"

#include "support/Utf8.h"

namespace settings {

std::wstring ToWide(std::string_view text) {
    return hoplib::string::Utf8ToWide(text);
}

}  // namespace settings
