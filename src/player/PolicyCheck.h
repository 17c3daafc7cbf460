#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace game {

// The port Flash Player asks first for a host's socket policy.
constexpr uint16_t MasterPolicyPort = 843;

struct PolicyOutcome {
    bool allowed = false;
    // Which policy allowed it, or what each step found.
    QString reason;
};

// Asks address:843 for the socket policy, then (when that allows nothing) the target port
// itself; done runs once, on parent's thread, unless parent goes first.
void CheckSocketPolicy(const QHostAddress& address, uint16_t port, QObject* parent,
                       std::function<void(const PolicyOutcome&)> done);

// Outcomes kept for the life of the process, by "host:port" as the movie named it.
std::optional<PolicyOutcome> KnownPolicyOutcome(const QString& target);
void KeepPolicyOutcome(const QString& target, const PolicyOutcome& outcome);

}  // namespace game
