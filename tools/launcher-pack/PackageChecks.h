#pragma once

#include <set>
#include <string>
#include <vector>

namespace pack {

// What the checks read of a package: its settings text and the names of its entries.
struct PackageContents {
    std::string settingsText;
    std::set<std::string> entries;
};

enum class Severity {
    Error,    // the client would fail with it; the package is refused
    Warning,  // the client works, but not as an operator would want to ship it
};

struct Finding {
    Severity severity;
    std::string text;
};

// Every problem the package would cause a client, in a fixed order.
std::vector<Finding> CheckPackage(const PackageContents& package);

bool HasErrors(const std::vector<Finding>& findings);

// "error: TEXT" or "warning: TEXT".
std::string FormatFinding(const Finding& finding);

}  // namespace pack
