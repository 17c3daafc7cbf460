/*
 * Builds calls into the movie as XML invoke requests and sends them. CallMovie formats the
 * printf-style values, cut on a UTF-8 boundary; BuildMovieRequest wraps the text either as the
 * single _InitGameParams argument or as ClientCallJs with the event number followed by the
 * comma-split pieces, all XML-escaped. A request that is too long in wide characters is refused
 * with a message, and a caller without a Flash control has nothing sent.
 */
#include "bridge/MovieCall.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "support/Utf8.h"

namespace game {

namespace {

// At most eight pieces follow the event number; any text past the eighth piece is dropped.
constexpr size_t MovieCallPieceLimit = 8;

void AppendEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
}

void AppendArgument(std::string& out, const std::string& text) {
    out += "<string>";
    AppendEscaped(out, text);
    out += "</string>";
}

std::vector<std::string> SplitValues(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // start may equal text.size() after a trailing comma; the piece found there is empty and
    // dropped, e.g. "a,,b," gives {a, b}.
    while (start <= text.size() && pieces.size() < MovieCallPieceLimit) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            comma = text.size();
        }
        if (comma > start) {
            pieces.push_back(text.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return pieces;
}

// The formatted values, cut to MovieCallValueBytes on a character boundary (a cut through a
// character would hand the movie a broken one).
std::string FormatCut(const char* format, va_list values) {
    va_list measure;
    va_copy(measure, values);
    // A negative result (a format error) or empty output gives an empty text.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, values);
    // Resizing to the prefix length also removes the zero that vsnprintf wrote at the end.
    text.resize(hoplib::string::Utf8PrefixLength(text.substr(0, length), MovieCallValueBytes));
    return text;
}

}  // namespace

std::wstring BuildMovieRequest(int event, const std::string& text) {
    std::string request;
    if (event == InitGameParams) {
        request = "<invoke name=\"_InitGameParams\"><arguments>";
        AppendArgument(request, text);
    } else {
        request = "<invoke name=\"ClientCallJs\"><arguments>";
        AppendArgument(request, std::to_string(event));
        for (const std::string& piece : SplitValues(text)) {
            AppendArgument(request, piece);
        }
    }
    request += "</arguments></invoke>";
    std::wstring wide = hoplib::string::Utf8ToWide(request);
    if (wide.size() > MovieCallRequestLimit) {
        return {};
    }
    return wide;
}

void CallMovie(IMovieCaller& caller, int event, const char* format, ...) {
    std::string text;
    if (event == InitGameParams) {
        // Event 0 uses format as literal text, so no variable arguments are read and any '%' in it
        // passes through unchanged.
        text = format != nullptr ? format : "";
    } else if (format != nullptr) {
        va_list values;
        va_start(values, format);
        text = FormatCut(format, values);
        va_end(values);
    }
    const std::wstring request = BuildMovieRequest(event, text);
    if (request.empty()) {
        caller.ShowMessage("Call Param too long");
        return;
    }
    if (caller.HasFlashControl()) {
        caller.CallFunction(request);
    }
}

}  // namespace game
