/*
 * Checks the path rules the cache keeps. IsContainedResourceName refuses names that climb out of
 * the folder, are absolute, carry a drive letter or hold a NUL, and accepts either separator.
 * NormalisedFolderInside resolves a folder, follows symlinks, and refuses any result outside the
 * cache folder. WithTrailingSeparator adds one slash to a path that is not empty.
 */
#include "cache/CachePaths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/TempFolder.h"

namespace cache {
namespace {

using service::testing::TempFolder;
using service::testing::Wide;

TEST(CachePathsTest, ResourceNamesMustStayBelowTheFolder) {
    const std::pair<std::string, bool> cases[] = {
        {"ui/main.swf", true},
        {"ui\\main.swf", true},
        {"a..b/..c/d..", true},
        {"ui/./main.swf", true},
        {"", true},
        {"../main.swf", false},
        {"ui/../../main.swf", false},
        {"ui\\..\\..\\main.swf", false},
        {"ui/..", false},
        {"/etc/passwd", false},
        {"\\server\\share", false},
        {"C:/main.swf", false},
        {"ui/C:main.swf", false},
        {std::string("ui/a\0b.swf", 10), false},
    };
    for (const auto& [name, contained] : cases) {
        EXPECT_EQ(IsContainedResourceName(name), contained) << name;
    }
    EXPECT_EQ(LocalResourceName("ui\\icons/a.png"), "ui/icons/a.png");
}

TEST(CachePathsTest, FolderInsideIsNormalisedAndMustNotLeave) {
    TempFolder cache;
    std::filesystem::create_directories(cache / "sub/deeper");
    TempFolder outside;
    // escape lies inside the cache folder by name but resolves outside it, so it and anything
    // below it are refused.
    std::filesystem::create_directory_symlink(outside.Path(), cache / "escape");
    const std::wstring folder = cache.WideFolder();
    const std::wstring root = Wide(std::filesystem::canonical(cache.Path()));

    EXPECT_EQ(NormalisedFolderInside(folder, folder), root);
    EXPECT_EQ(NormalisedFolderInside(root + L"/sub/deeper/", folder), root + L"/sub/deeper");
    // Backslashes become slashes and . is dropped; a last folder that does not exist yet, such as
    // new, is still accepted.
    EXPECT_EQ(NormalisedFolderInside(root + L"\\sub\\.\\new", folder), root + L"/sub/new");
    EXPECT_EQ(NormalisedFolderInside(root + L"/sub/../sub", folder), root + L"/sub");
    for (const std::wstring& refused :
         {root + L"/..", root + L"/sub/../../x", root + L"-sibling", root + L"/escape",
          root + L"/escape/inner", std::wstring(L"relative"), std::wstring(), std::wstring(L"/")}) {
        EXPECT_FALSE(NormalisedFolderInside(refused, folder).has_value())
            << hoplib::string::WideToUtf8(refused);
    }
    // With an empty cache folder, no path counts as inside it.
    EXPECT_FALSE(NormalisedFolderInside(folder, L"").has_value());
}

TEST(CachePathsTest, TrailingSeparatorIsAddedOnce) {
    EXPECT_EQ(WithTrailingSeparator(L"/cache"), L"/cache/");
    EXPECT_EQ(WithTrailingSeparator(L"/cache/"), L"/cache/");
    EXPECT_EQ(WithTrailingSeparator(L""), L"");
}

}  // namespace
}  // namespace cache
