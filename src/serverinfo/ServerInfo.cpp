#include "serverinfo/ServerInfo.h"

#include <tinyxml.h>

namespace update {

namespace {

// The longest step the parser takes over a UTF-8 sequence.
constexpr size_t ParserOverrunPaddingBytes = 4;

// The element's text, empty for an element without text; false when the element is missing.
bool ChildText(const TiXmlElement* root, const char* name, std::string& text) {
    const TiXmlElement* child = root->FirstChildElement(name);
    if (child == nullptr) {
        return false;
    }
    const char* value = child->GetText();
    text = value != nullptr ? value : "";
    return true;
}

// Counts every '<' that may open an element: at least as many as the parser can nest.
size_t StartTagCount(std::string_view text) {
    size_t count = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        count += next != '/' && next != '!' && next != '?' ? 1 : 0;
    }
    return count;
}

}  // namespace

ServerInfoResult ParseServerInfo(std::string_view body, ServerInfo& info) {
    if (StartTagCount(body) > MaxServerInfoTags) {
        return ServerInfoResult::NoRoot;
    }
    // The parser needs a terminated text; an embedded zero ends the document there. It steps over
    // a UTF-8 sequence by the length its lead byte announces without looking for the end, so a
    // lead byte among the last bytes of an answer sends it past the terminator: zeros behind the
    // text keep every such step inside it.
    std::string text(body);
    text.append(ParserOverrunPaddingBytes, '\0');
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.FirstChildElement("root");
    if (root == nullptr) {
        return ServerInfoResult::NoRoot;
    }
    ServerInfo read;
    if (!ChildText(root, "flashVars", read.flashVars) || !ChildText(root, "cdnUrl", read.cdnUrl) ||
        !ChildText(root, "asynUrl", read.asynUrl)) {
        return ServerInfoResult::MissingElement;
    }
    info = std::move(read);
    return ServerInfoResult::Parsed;
}

}  // namespace update
