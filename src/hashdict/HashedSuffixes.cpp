#include "hashdict/HashedSuffixes.h"

#include <memory>
#include <mutex>

namespace service {
namespace {

// Set at start-up and read by the data thread afterwards; the lock keeps a late replacement
// (tests, tools) from freeing a list that is being searched.
std::mutex g_suffixLock;
std::unique_ptr<std::wstring> g_suffixes;

}  // namespace

void SetHashedSuffixes(const wchar_t* list) {
    auto copy = std::make_unique<std::wstring>(list != nullptr ? list : L"");
    std::lock_guard hold(g_suffixLock);
    g_suffixes = std::move(copy);
}

bool IsHashedSuffix(std::wstring_view extension) {
    std::lock_guard hold(g_suffixLock);
    std::wstring_view list = g_suffixes ? std::wstring_view(*g_suffixes) : std::wstring_view();
    return list.find(extension) != std::wstring_view::npos;
}

void ReleaseHashedSuffixes() {
    std::lock_guard hold(g_suffixLock);
    g_suffixes.reset();
}

}  // namespace service
