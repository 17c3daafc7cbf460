#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// The most ports socketTargets may name in all; the player gets one proxy entry per port.
constexpr size_t MaxSocketTargetPorts = 256;

// One entry of socketTargets: a host and the ports firstPort..lastPort (one port when equal).
struct SocketTarget {
    std::string host;
    uint16_t firstPort = 0;
    uint16_t lastPort = 0;

    bool operator==(const SocketTarget&) const = default;
};

// The parsed list, or an error naming the first bad entry (then the list is empty).
struct SocketTargetList {
    std::vector<SocketTarget> targets;
    std::string error;
};

// Reads "host:port" and "host:first-last" entries separated by commas; blanks around entries are
// ignored; an empty text is an empty list.
SocketTargetList ParseSocketTargets(std::string_view text);

// Keeps the first maxPorts ports (cutting a range short where needed); true when it cut any.
bool KeepFirstPorts(std::vector<SocketTarget>& targets, size_t maxPorts);

}  // namespace settings
