#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cache {

// Separator of cache paths on this platform; addresses end with it.
constexpr wchar_t CachePathSeparator = L'/';

// True when a requested resource name stays below the folder it is appended to: no NUL byte, no
// leading separator, no colon, no ".." component ('/' and '\' both count as separators).
bool IsContainedResourceName(std::string_view name);

// The resource name as a path below the cache folder: '\' becomes the platform separator.
std::string LocalResourceName(std::string_view name);

// The normalised form of candidate (absolute, '\' read as a separator, "." and ".." resolved,
// symbolic links of existing parts followed, no trailing separator) when it lies inside folder or
// is folder itself; empty otherwise, also when either is empty.
std::optional<std::wstring> NormalisedFolderInside(const std::wstring& candidate,
                                                   const std::wstring& folder);

// The text with the separator appended when it does not end with one; empty stays empty.
std::wstring WithTrailingSeparator(std::wstring text);

}  // namespace cache
