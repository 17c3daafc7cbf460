/*
 * Path checks for the cache. IsContainedResourceName rejects resource names that could leave their
 * folder. NormalisedFolderInside brings both paths into canonical absolute form through
 * NormalisedPath, then compares them component by component.
 */
#include "cache/CachePaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "support/Utf8.h"

namespace cache {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::optional<std::filesystem::path> NormalisedPath(const std::wstring& text) {
    std::string narrow = hoplib::string::WideToUtf8(text);
    std::replace(narrow.begin(), narrow.end(), '\\', '/');
    // Trailing slashes are removed, but a lone "/" is kept so that the root stays a valid path.
    while (narrow.size() > 1 && narrow.back() == '/') {
        narrow.pop_back();
    }
    std::filesystem::path path(narrow);
    if (narrow.empty() || !path.is_absolute()) {
        return std::nullopt;
    }
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    canonical = canonical.lexically_normal();
    // weakly_canonical can leave a trailing separator, which gives an empty last component;
    // dropping it makes "/a/b/" compare the same as "/a/b".
    if (!canonical.has_filename() && canonical != canonical.root_path()) {
        canonical = canonical.parent_path();
    }
    return canonical;
}

}  // namespace

bool IsContainedResourceName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) {
        return false;
    }
    if (!name.empty() && IsSeparator(name.front())) {
        return false;
    }
    size_t start = 0;
    // The bound includes name.size(), so the last component is checked even when it is empty:
    // "a/.." splits into "a" and ".." and is refused, while "a/" passes.
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) {
            ++end;
        }
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string LocalResourceName(std::string_view name) {
    std::string local(name);
    // With the separator '/', "img\a.png" becomes "img/a.png".
    std::replace(local.begin(), local.end(), '\\', static_cast<char>(CachePathSeparator));
    return local;
}

std::optional<std::wstring> NormalisedFolderInside(const std::wstring& candidate,
                                                   const std::wstring& folder) {
    std::optional<std::filesystem::path> inner = NormalisedPath(candidate);
    std::optional<std::filesystem::path> outer = NormalisedPath(folder);
    if (!inner || !outer) {
        return std::nullopt;
    }
    // Every component of folder must match, in order; comparing whole components keeps
    // "/data/cachex" out of "/data/cache".
    for (auto outerPart = outer->begin(), innerPart = inner->begin(); outerPart != outer->end();
         ++outerPart, ++innerPart) {
        if (innerPart == inner->end() || *innerPart != *outerPart) {
            return std::nullopt;
        }
    }
    return hoplib::string::Utf8ToWide(inner->string());
}

std::wstring WithTrailingSeparator(std::wstring text) {
    if (!text.empty() && text.back() != CachePathSeparator) {
        text.push_back(CachePathSeparator);
    }
    return text;
}

}  // namespace cache
