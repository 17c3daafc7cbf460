#pragma once

#include <QColor>
#include <cstdint>

namespace skin {

// A colour as the settings and callers write it: 0x00BBGGRR.
using ColorRef = std::uint32_t;

inline QColor ToQColor(ColorRef color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

inline ColorRef ToColorRef(const QColor& color) {
    return static_cast<ColorRef>(color.red()) | (static_cast<ColorRef>(color.green()) << 8) |
           (static_cast<ColorRef>(color.blue()) << 16);
}

}  // namespace skin
