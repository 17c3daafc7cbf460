#pragma once

#include <cstdint>

namespace skin {

// Window style bits that callers pass to the controls' Create, kept with their original values so
// that settings and layouts written for the original client keep their meaning.
using WindowStyle = std::uint32_t;

constexpr WindowStyle StyleChild = 0x40000000;
constexpr WindowStyle StyleVisible = 0x10000000;
constexpr WindowStyle StyleDisabled = 0x08000000;
constexpr WindowStyle StyleBorder = 0x00800000;
// Starts a group of controls; radio buttons uncheck the other members of their group.
constexpr WindowStyle StyleGroup = 0x00020000;

constexpr WindowStyle StyleAutoCheckBox = 0x3;
constexpr WindowStyle StyleAutoRadioButton = 0x9;

constexpr WindowStyle StyleProgressSmooth = 0x1;
constexpr WindowStyle StyleProgressVertical = 0x4;

}  // namespace skin
