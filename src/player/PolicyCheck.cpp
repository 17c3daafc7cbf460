/*
 * Decides whether a host's socket policy allows a port: it asks the master policy port first and
 * then, when needed, the target port itself. Each step runs a PolicyFetch and turns its answer
 * into a finding through StepFinding. The shared finish callback gets exactly one outcome, whose
 * reason names either the port whose policy allowed it or both findings. A process-wide table
 * guarded by a mutex keeps outcomes by target, so KnownPolicyOutcome and KeepPolicyOutcome may be
 * called from any thread.
 */
#include "player/PolicyCheck.h"

#include <QHash>
#include <memory>
#include <mutex>

#include "player/PolicyFetch.h"
#include "socketrules/SocketPolicy.h"

namespace game {

namespace {

struct KnownOutcomes {
    std::mutex mutex;
    QHash<QString, PolicyOutcome> outcomes;
};

// A function-local static gives one table, created on first use.
KnownOutcomes& Known() {
    static KnownOutcomes known;
    return known;
}

// What one step found, as a sentence part; empty when its policy allows the port.
QString StepFinding(const QByteArray& answer, const QString& failure, uint16_t port) {
    if (!failure.isEmpty()) {
        return failure;
    }
    // The switch covers every verdict; NoPolicy breaks out to the sentence that follows it.
    switch (ReadSocketPolicy(answer, port)) {
        case PolicyVerdict::Allowed:
            return {};
        case PolicyVerdict::NotCovered:
            return QString("its policy does not allow port %1").arg(port);
        case PolicyVerdict::NoPolicy:
            break;
    }
    return "no socket policy in the answer";
}

}  // namespace

void CheckSocketPolicy(const QHostAddress& address, uint16_t port, QObject* parent,
                       std::function<void(const PolicyOutcome&)> done) {
    // Shared between the master step's callback and the target step's callback; in each run
    // exactly one of them calls it.
    auto finish = std::make_shared<std::function<void(const PolicyOutcome&)>>(std::move(done));
    // Runs only when the master step did not decide; masterFinding is carried along so that a
    // refusal reports what both ports gave.
    auto askTargetPort = [address, port, parent, finish](const QString& masterFinding) {
        new PolicyFetch(
            address, port,
            [port, finish, masterFinding](const QByteArray& answer, const QString& failure) {
                const QString finding = StepFinding(answer, failure, port);
                if (finding.isEmpty()) {
                    (*finish)({true, QString("the policy on port %1").arg(port)});
                } else {
                    (*finish)({false, QString("port %1: %2; port %3: %4")
                                          .arg(MasterPolicyPort)
                                          .arg(masterFinding)
                                          .arg(port)
                                          .arg(finding)});
                }
            },
            parent);
    };
    new PolicyFetch(
        address, MasterPolicyPort,
        [port, finish, askTargetPort](const QByteArray& answer, const QString& failure) {
            const QString finding = StepFinding(answer, failure, port);
            // For example, when the master policy allows the port, the outcome reads "the policy
            // on port 843" and the target port is never asked.
            if (finding.isEmpty()) {
                (*finish)({true, QString("the policy on port %1").arg(MasterPolicyPort)});
            } else if (failure.isEmpty() && !PermitsOtherPolicies(answer)) {
                (*finish)({false, QString("port %1: %2 and permits no other policy")
                                      .arg(MasterPolicyPort)
                                      .arg(finding)});
            } else {
                askTargetPort(finding);
            }
        },
        parent);
}

std::optional<PolicyOutcome> KnownPolicyOutcome(const QString& target) {
    KnownOutcomes& known = Known();
    const std::lock_guard lock(known.mutex);
    const auto found = known.outcomes.constFind(target);
    if (found == known.outcomes.constEnd()) {
        return std::nullopt;
    }
    // The outcome is copied out while the lock is held.
    return *found;
}

void KeepPolicyOutcome(const QString& target, const PolicyOutcome& outcome) {
    KnownOutcomes& known = Known();
    const std::lock_guard lock(known.mutex);
    // insert replaces any earlier outcome for the same target.
    known.outcomes.insert(target, outcome);
}

}  // namespace game
