#pragma once

#include <string>

namespace pack {

// What is wrong with the settings of the package archive that a client would not accept, empty
// when nothing is.
std::string SettingsProblem(const std::string& archive);

}  // namespace pack
