#pragma once

#include <string>

namespace pack {

// Appends the package (a folder or a .zip file) to the client and writes the result to output.
// Returns the process exit status; messages go to standard error.
int PackClient(const std::string& client, const std::string& package, const std::string& output);

// Lists the entries of the package the client carries.
int ListPackage(const std::string& client);

}  // namespace pack
