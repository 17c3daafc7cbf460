/*
 * Reads socket policy XML answers. ReadSocketPolicy decides whether a policy grants a port to
 * every domain, PermitsOtherPolicies reads the site control of the master policy, and PortsCover
 * matches one port against a to-ports list. Both readers cut the answer at its first zero byte.
 * They also track element depth, so only the root and its direct children are looked at.
 */
#include "socketrules/SocketPolicy.h"

#include <QXmlStreamReader>

namespace game {

namespace {

QByteArray UpToZeroByte(QByteArrayView answer) {
    QByteArray document = answer.toByteArray();
    const qsizetype end = document.indexOf('\0');
    if (end >= 0) {
        // Bytes after the first zero byte are dropped, so the XML reader never sees them.
        document.truncate(end);
    }
    return document;
}

bool ReadPort(QStringView text, unsigned& port) {
    bool numeric = false;
    port = text.trimmed().toUInt(&numeric);
    // Port 0, values above 65535 and anything that is not a number are rejected: " 80 " reads as
    // 80, and "0" fails.
    return numeric && port >= 1 && port <= 65535;
}

}  // namespace

bool PortsCover(QStringView toPorts, uint16_t port) {
    for (const QStringView item : toPorts.split(u',')) {
        const QStringView entry = item.trimmed();
        if (entry == u"*") {
            return true;
        }
        const qsizetype dash = entry.indexOf(u'-');
        unsigned first = 0;
        unsigned last = 0;
        if (dash < 0) {
            if (ReadPort(entry, first) && first == port) {
                return true;
            }
        } else if (ReadPort(entry.left(dash), first) && ReadPort(entry.mid(dash + 1), last) &&
                   first <= port && port <= last) {
            return true;
        }
    }
    return false;
}

PolicyVerdict ReadSocketPolicy(QByteArrayView answer, uint16_t port) {
    QXmlStreamReader xml(UpToZeroByte(answer));
    int depth = 0;
    bool policy = false;
    bool covered = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 1) {
                // Only the root element's name decides whether the answer is a policy at all.
                policy = xml.name() == u"cross-domain-policy";
            } else if (depth == 2 && xml.name() == u"allow-access-from") {
                const QXmlStreamAttributes attributes = xml.attributes();
                // Once a rule has covered the port, later rules cannot undo it.
                covered = covered || (attributes.value("domain").trimmed() == u"*" &&
                                      PortsCover(attributes.value("to-ports"), port));
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    // Malformed XML counts as no policy, even when a matching rule was already seen.
    if (xml.hasError() || !policy) {
        return PolicyVerdict::NoPolicy;
    }
    return covered ? PolicyVerdict::Allowed : PolicyVerdict::NotCovered;
}

bool PermitsOtherPolicies(QByteArrayView masterAnswer) {
    QXmlStreamReader xml(UpToZeroByte(masterAnswer));
    int depth = 0;
    bool permitted = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 2 && xml.name() == u"site-control") {
                const QStringView rule =
                    xml.attributes().value("permitted-cross-domain-policies").trimmed();
                permitted = permitted && rule != u"none" && rule != u"master-only";
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    // An unreadable master answer does not stop other policies from being used.
    return permitted || xml.hasError();
}

}  // namespace game
