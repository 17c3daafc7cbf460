/*
 * Decides from a policy file's text whether every domain is allowed. Oversized or unparsable text,
 * a root with another name, or any site-control set to none gives false. Otherwise any
 * allow-access-from whose domain is exactly "*" gives true.
 */
#include "moviehttp/CrossDomainPolicy.h"

#include <tinyxml.h>

#include <string>

namespace game {

bool CrossDomainPolicyAllowsEveryDomain(std::string_view xml) {
    if (xml.size() > CrossDomainPolicyMaxBytes) {
        return false;
    }
    TiXmlDocument document;
    // The std::string copy gives TinyXML the NUL-terminated text it parses.
    document.Parse(std::string(xml).c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        return false;
    }
    const TiXmlElement* policy = document.RootElement();
    if (policy == nullptr || std::string(policy->Value()) != "cross-domain-policy") {
        return false;
    }
    for (const TiXmlElement* control = policy->FirstChildElement("site-control");
         control != nullptr; control = control->NextSiblingElement("site-control")) {
        const char* permitted = control->Attribute("permitted-cross-domain-policies");
        // A none on any site-control element wins, wherever the allow entries stand in the file.
        if (permitted != nullptr && std::string(permitted) == "none") {
            return false;
        }
    }
    for (const TiXmlElement* allow = policy->FirstChildElement("allow-access-from");
         allow != nullptr; allow = allow->NextSiblingElement("allow-access-from")) {
        const char* domain = allow->Attribute("domain");
        // Only the literal "*" counts; a pattern such as "*.a.example" does not.
        if (domain != nullptr && std::string(domain) == "*") {
            return true;
        }
    }
    return false;
}

}  // namespace game
