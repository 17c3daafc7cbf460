/*
 * Reads the movie's JsCallClient XML requests into their string values and parses the command
 * numbers they carry. ParseFlashCall converts the request to UTF-8, rejects text that is too long,
 * then walks invoke, arguments and string with TinyXML; ReadCommandNumber is a forgiving integer
 * reader.
 */
#include "bridge/FlashRequest.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "support/Utf8.h"

namespace game {

std::vector<std::string> ParseFlashCall(const std::wstring& request) {
    const std::string text = hoplib::string::WideToUtf8(request);
    // The +1 counts the closing zero, so 1023 UTF-8 bytes is the longest text accepted.
    if (text.size() + 1 > FlashRequestLimitBytes) {
        return {};
    }
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        return {};
    }
    const TiXmlElement* invoke = document.FirstChildElement("invoke");
    if (invoke == nullptr) {
        return {};
    }
    const char* name = invoke->Attribute("name");
    if (name == nullptr || std::strcmp(name, "JsCallClient") != 0) {
        return {};
    }
    const TiXmlElement* arguments = invoke->FirstChildElement("arguments");
    if (arguments == nullptr) {
        return {};
    }
    std::vector<std::string> values;
    for (const TiXmlElement* value = arguments->FirstChildElement("string");
         value != nullptr && values.size() < FlashRequestValueLimit;
         value = value->NextSiblingElement("string")) {
        const TiXmlNode* content = value->FirstChild();
        // A string element with no text child, such as <string/>, is skipped rather than added as
        // empty, so the values after it move up one place.
        if (content != nullptr && content->ToText() != nullptr) {
            values.emplace_back(content->Value());
        }
    }
    return values;
}

int ReadCommandNumber(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        // Saturates instead of overflowing on absurd input.
        value = std::min<long long>(value * 10 + (text[at] - '0'), 1LL + INT_MAX);
    }
    value = negative ? -value : value;
    // The cap of INT_MAX+1 lets "-2147483648" reach INT_MIN exactly, while larger magnitudes clamp
    // to INT_MIN or INT_MAX.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace game
