// Parses arbitrary text as a request of the game movie. The first byte picks how the rest becomes
// the wide text the control hands over: UTF-8 (even) or raw 32-bit units, any value (odd). Accepted
// values stay within the limits and read the same a second time.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/FlashRequest.h"
#include "support/Utf8.h"

namespace {

std::wstring RequestText(const uint8_t* data, size_t size) {
    if ((data[0] & 1) == 0) {
        return hoplib::string::Utf8ToWide(
            std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    }
    std::wstring text((size - 1) / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data + 1, text.size() * sizeof(wchar_t));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::wstring request = RequestText(data, size);
    const std::vector<std::string> values = game::ParseFlashCall(request);
    for (const std::string& value : values) {
        game::ReadCommandNumber(value);
    }
    if (values.empty()) {
        return 0;
    }
    if (values.size() > game::FlashRequestValueLimit ||
        hoplib::string::WideToUtf8(request).size() + 1 > game::FlashRequestLimitBytes) {
        std::abort();
    }
    if (game::ParseFlashCall(request) != values) {
        std::abort();
    }
    return 0;
}
