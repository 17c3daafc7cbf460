/*
 * Parses a comma-separated list of host:port or host:first-last entries into SocketTarget values,
 * and trims a target list to a port budget. ParseSocketTargets trims each entry and checks it with
 * ReadEntry. The first bad entry empties the list and sets an error naming that entry.
 * KeepFirstPorts then counts ports across the targets in order.
 */
#include "ini/SocketTargets.h"

#include <charconv>

namespace settings {

namespace {

constexpr size_t MaxHostBytes = 253;

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

bool ValidHost(std::string_view host) {
    // Only letters, digits, dots and hyphens pass, so an IPv6 literal or a name with an underscore
    // is rejected.
    if (host.empty() || host.size() > MaxHostBytes || host.front() == '.' || host.front() == '-') {
        return false;
    }
    for (const char c : host) {
        if (!IsHostCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool ReadPort(std::string_view text, uint16_t& port) {
    unsigned value = 0;
    // from_chars accepts no sign or blanks, and the end check rejects trailing text, so "+80" and
    // "80x" both fail.
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || code != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > 65535) {
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

// The reason the entry is bad, empty when it is good.
std::string ReadEntry(std::string_view entry, SocketTarget& target) {
    // The last colon splits host from ports; any earlier colon stays in the host and fails
    // ValidHost.
    const size_t colon = entry.rfind(':');
    if (colon == std::string_view::npos) {
        return "no port";
    }
    const std::string_view host = entry.substr(0, colon);
    const std::string_view ports = entry.substr(colon + 1);
    if (!ValidHost(host)) {
        return "not a host name or IPv4 address";
    }
    const size_t dash = ports.find('-');
    const std::string_view first = ports.substr(0, dash);
    // Without a dash both ends read the same port; "80-" and "80-90-100" fail because the last
    // part is empty or has trailing text.
    const std::string_view last = dash == std::string_view::npos ? first : ports.substr(dash + 1);
    if (!ReadPort(first, target.firstPort) || !ReadPort(last, target.lastPort)) {
        return "a port is a number from 1 to 65535";
    }
    if (target.lastPort < target.firstPort) {
        return "the range ends before it starts";
    }
    target.host = std::string(host);
    return {};
}

}  // namespace

SocketTargetList ParseSocketTargets(std::string_view text) {
    SocketTargetList list;
    if (Trim(text).empty()) {
        return list;
    }
    for (;;) {
        const size_t comma = text.find(',');
        const std::string_view entry = Trim(text.substr(0, comma));
        SocketTarget target;
        // A trailing or doubled comma yields an empty entry and rejects the whole list.
        const std::string reason = entry.empty() ? "empty entry" : ReadEntry(entry, target);
        if (!reason.empty()) {
            list.targets.clear();
            list.error = "bad entry \"" + std::string(entry) + "\": " + reason;
            return list;
        }
        list.targets.push_back(std::move(target));
        if (comma == std::string_view::npos) {
            return list;
        }
        text.remove_prefix(comma + 1);
    }
}

bool KeepFirstPorts(std::vector<SocketTarget>& targets, size_t maxPorts) {
    size_t kept = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
        SocketTarget& target = targets[i];
        const size_t count = static_cast<size_t>(target.lastPort - target.firstPort) + 1;
        // Parsing keeps lastPort at or above firstPort, so count is at least 1. For ranges 10-19
        // and 100-109 with maxPorts 15, the first keeps 10 ports, the second is cut to 100-104,
        // and any later targets are dropped. true means something was trimmed.
        if (kept + count > maxPorts) {
            const size_t room = maxPorts - kept;
            if (room == 0) {
                targets.resize(i);
            } else {
                target.lastPort = static_cast<uint16_t>(target.firstPort + room - 1);
                targets.resize(i + 1);
            }
            return true;
        }
        kept += count;
    }
    return false;
}

}  // namespace settings
