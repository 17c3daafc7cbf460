/*
 * Checks OpenFileCache, which keeps up to a given number of cache files open and hands out
 * CachedFile values that share a descriptor. Open reuses a kept descriptor while the file at the
 * path is unchanged. It opens afresh once the file was replaced, grown, removed or turned into a
 * folder. When full, it closes the least recently used entry. Descriptors are counted through
 * /proc/self/fd, and contents are read back with ReadPlain, which undoes the scrambled head.
 */
#include "cache/OpenFileCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cache/ScrambleHead.h"
#include "testing/TempFolder.h"

namespace cache {
namespace {

namespace fs = std::filesystem;
using service::testing::TempFolder;
using service::testing::WriteFile;

size_t OpenDescriptors() {
    // Each entry of /proc/self/fd is one open descriptor of this process, so counts taken before
    // and after show what the cache opened.
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// The file's plain bytes, read through the descriptor the cache gave.
std::string PlainContent(const CachedFile& file) {
    // The buffer is sized from the identity recorded at open, so it reads as many bytes as the
    // file had then.
    std::string bytes(static_cast<size_t>(file.Identity().size), '\0');
    bytes.resize(file.ReadPlain(reinterpret_cast<uint8_t*>(bytes.data())));
    return bytes;
}

// Cache files hold their head scrambled.
void WriteCacheFile(const fs::path& path, std::string plain) {
    // Stores the content the way the cache stores files, so ReadPlain has a scrambled head to
    // undo.
    ScrambleHead(reinterpret_cast<uint8_t*>(plain.data()), plain.size());
    WriteFile(path, plain);
}

TEST(OpenFileCacheTest, UnchangedFileKeepsItsDescriptor) {
    TempFolder folder;
    const std::string path = (folder / "a.swf").string();
    WriteCacheFile(path, "first content");
    OpenFileCache files(8);

    std::optional<CachedFile> first = files.Open(path);
    ASSERT_TRUE(first);
    const size_t descriptors = OpenDescriptors();
    std::optional<CachedFile> again = files.Open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Descriptor(), first->Descriptor());
    // A second Open of an unchanged file opens no new descriptor.
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(PlainContent(*again), "first content");
    EXPECT_EQ(files.Count(), 1u);
}

// Whatever happened at the path since, the next open gives the file that is there now.
TEST(OpenFileCacheTest, ChangedPathGivesTheFileThatIsThereNow) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        std::optional<std::string> content;  // nothing: no file to give
        bool sameInode;
    };
    const std::vector<Case> cases = {
        {"replaced by rename",
         [](const fs::path& path) {
             // Writing to a side name and renaming gives the path a new inode, while the old file
             // stays open in before.
             WriteCacheFile(path.string() + ".tmp", "new content!!");
             fs::rename(path.string() + ".tmp", path);
         },
         "new content!!", false},
        {"grown in place",
         [](const fs::path& path) { WriteCacheFile(path, "first content, longer"); },
         "first content, longer", true},
        {"removed", [](const fs::path& path) { fs::remove(path); }, std::nullopt, false},
        {"replaced by a folder",
         [](const fs::path& path) {
             fs::remove(path);
             fs::create_directory(path);
         },
         std::nullopt, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        const fs::path path = folder / "a.swf";
        WriteCacheFile(path, "first content");
        OpenFileCache files(8);
        std::optional<CachedFile> before = files.Open(path.string());
        ASSERT_TRUE(before);

        test.change(path);
        std::optional<CachedFile> after = files.Open(path.string());
        ASSERT_EQ(after.has_value(), test.content.has_value());
        if (after) {
            EXPECT_NE(after->Descriptor(), before->Descriptor());
            EXPECT_EQ(PlainContent(*after), *test.content);
        }
        // A path with no file to give leaves no entry behind.
        EXPECT_EQ(files.Count(), after ? 1u : 0u);
        // A reply still sending from a file that was replaced or removed keeps reading it.
        if (!test.sameInode) {
            // The earlier CachedFile keeps its own descriptor, so it still reads the old content.
            EXPECT_EQ(PlainContent(*before), "first content");
        }
    }
}

TEST(OpenFileCacheTest, FullCacheClosesTheLeastRecentlyUsedFile) {
    TempFolder folder;
    std::vector<std::string> paths;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        paths.push_back((folder / name).string());
        WriteCacheFile(paths.back(), name);
    }
    const size_t descriptors = OpenDescriptors();
    OpenFileCache files(2);
    const hoplib::SharedFd a = files.Open(paths[0])->Descriptor();
    const hoplib::SharedFd b = files.Open(paths[1])->Descriptor();
    // The result is dropped; the call only moves a to the front of the recency order.
    files.Open(paths[0]);  // a is used again, so b is the least recently used
    std::optional<CachedFile> c = files.Open(paths[2]);
    ASSERT_TRUE(c);
    EXPECT_EQ(files.Count(), 2u);
    EXPECT_EQ(files.Open(paths[0])->Descriptor(), a);
    EXPECT_NE(files.Open(paths[1])->Descriptor(), b);
    // A use_count of 1 means only this local copy still holds b; the cache let go of its share
    // when it evicted b.
    EXPECT_EQ(b.use_count(), 1) << "b's entry let go of it";

    OpenFileCache none(0);
    // A capacity of zero still opens the file but keeps nothing.
    EXPECT_TRUE(none.Open(paths[0]));
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_LE(OpenDescriptors(), descriptors + 2 + 1 + 1) << "two kept, b, c";
}

TEST(OpenFileCacheTest, CapacityTakesAShareOfTheDescriptorLimit) {
    EXPECT_GE(OpenFileCache::DefaultCapacity(), 1u);
    EXPECT_LE(OpenFileCache::DefaultCapacity(), OpenFileCache::MaxFiles);
}

}  // namespace
}  // namespace cache
