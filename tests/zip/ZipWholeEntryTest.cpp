/*
 * Tests reading one entry whole into a vector under a byte limit. Each case builds a one-entry
 * archive of 5000 bytes of text and may patch its CRC or claimed size in both headers. It then
 * checks the result, the last recorded result and the output vector. Finally it asks for an entry
 * that does not exist, to see that the archive still answers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZipTestArchive.h"
#include "zip/ZipReader.h"
#include "zip/ZipWholeEntry.h"

namespace settings {
namespace {

using test::BuildZip;
using test::ExactBuffer;
using test::ZipTestArchive;

// Central header: CRC-32 at 16, uncompressed size at 24; local header: 14 and 22.
void PatchCrc(ZipTestArchive& zip, uint32_t crc) {
    // Both headers get the same value, so they agree.
    test::Put32(zip.bytes, zip.centralHeaders[0] + 16, crc);
    test::Put32(zip.bytes, zip.localHeaders[0] + 14, crc);
}

void PatchUncompressedSize(ZipTestArchive& zip, uint32_t size) {
    test::Put32(zip.bytes, zip.centralHeaders[0] + 24, size);
    test::Put32(zip.bytes, zip.localHeaders[0] + 22, size);
}

TEST(ZipWholeEntryTest, OnlyCompleteMatchingEntriesWithinTheLimitAreRead) {
    const std::string content = test::SampleText(5000);
    struct Case {
        const char* what;
        uint16_t method;
        uint32_t maxBytes;
        std::function<void(ZipTestArchive&)> damage;
        ZipResult expected;
    };
    // 4999 against 5000 bytes shows that the limit is inclusive. The 4 GiB and 2 GiB - 1 claims
    // exceed the 1 GiB limit and are refused as too large. Claims of 6000 and 4000 disagree with
    // the 5000 bytes actually there and count as corrupt.
    const Case cases[] = {
        {"deflated", test::Deflated, 5000, nullptr, ZipOk},
        {"stored", test::Stored, 5000, nullptr, ZipOk},
        {"one byte over the limit", test::Deflated, 4999, nullptr, ZipMemorySize},
        {"claims 4 GiB", test::Deflated, 1u << 30,
         [](ZipTestArchive& zip) { PatchUncompressedSize(zip, 0xFFFFFFFFu); }, ZipMemorySize},
        {"claims 2 GiB - 1", test::Stored, 1u << 30,
         [](ZipTestArchive& zip) { PatchUncompressedSize(zip, 0x7FFFFFFFu); }, ZipMemorySize},
        {"deflated data ends before the claim", test::Deflated, 1u << 20,
         [](ZipTestArchive& zip) { PatchUncompressedSize(zip, 6000); }, ZipCorrupt},
        {"stored data ends before the claim", test::Stored, 1u << 20,
         [](ZipTestArchive& zip) { PatchUncompressedSize(zip, 6000); }, ZipCorrupt},
        {"claims less than the data", test::Deflated, 1u << 20,
         [](ZipTestArchive& zip) { PatchUncompressedSize(zip, 4000); }, ZipCorrupt},
        {"wrong CRC", test::Deflated, 1u << 20,
         [](ZipTestArchive& zip) { PatchCrc(zip, 0x12345678u); }, ZipCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipTestArchive zip =
            BuildZip({{.name = "hashdict.txt", .content = content, .method = c.method}});
        if (c.damage) {
            c.damage(zip);
        }
        const ExactBuffer buffer(zip.bytes);
        ZipArchivePtr archive(OpenZip(buffer.Data(), buffer.Size()));
        ASSERT_TRUE(archive);
        // Starts with three bytes, so a failure must be seen to empty the vector rather than leave
        // it as it was.
        std::vector<unsigned char> bytes(3, 'x');
        EXPECT_EQ(ReadWholeZipEntry(archive.get(), 0, c.maxBytes, bytes), c.expected);
        EXPECT_EQ(LastZipResult(), c.expected);
        if (c.expected == ZipOk) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
        } else {
            EXPECT_TRUE(bytes.empty());
        }
        // The archive stays usable after a refusal.
        std::vector<unsigned char> again;
        // The archive holds only entry 0, so index 1 is out of range.
        EXPECT_EQ(ReadWholeZipEntry(archive.get(), 1, 1u << 20, again), ZipBadArguments);
    }
}

}  // namespace
}  // namespace settings
