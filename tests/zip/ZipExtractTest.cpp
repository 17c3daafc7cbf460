/*
 * Exercises streaming extraction from in-memory zip archives built by BuildZip, often with one
 * header field patched. ExtractZipEntry fills the given buffer and returns ZipMoreData when it
 * delivered bytes and ZipOk when the entry had none left, keeping one entry open between calls:
 * calls on the same index continue, while a call on another index, a failed call or a successful
 * FindZipEntry make the next read start over. LastZipResult must echo each call's result, which
 * Extract checks every time. Local headers are compared with the central directory before any data
 * comes out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZipTestArchive.h"
#include "zip/ZipReader.h"

namespace settings {
namespace {

using test::BuildZip;
using test::ExactBuffer;
using test::ZipTestArchive;
using test::ZipTestEntry;

// Large enough for several refills of the 16 KiB input buffer even when deflated.
const std::string& LargeText() {
    // Built once and shared by the tests that read it.
    static const std::string text = test::SampleText(300000);
    return text;
}

class ZipExtractTest : public testing::Test {
protected:
    void Open(const std::string& bytes) {
        m_buffer = std::make_unique<ExactBuffer>(bytes);
        // The buffer lives in the fixture beside the archive opened on its data.
        m_archive.reset(OpenZip(m_buffer->Data(), m_buffer->Size()));
        ASSERT_NE(m_archive, nullptr);
    }

    ZipResult Extract(int index, std::string& out, size_t length) {
        // Zeros first, so bytes the call does not write read as '\0', as BufferLargerThanEntry
        // checks.
        out.assign(length, '\0');
        const ZipResult result =
            ExtractZipEntry(m_archive.get(), index, out.data(), static_cast<uint32_t>(length));
        EXPECT_EQ(LastZipResult(), result);
        return result;
    }

    // Reads the entry in chunks until a call delivers nothing; returns that call's result.
    ZipResult ExtractAll(int index, size_t chunk, std::string* content) {
        // Whole chunks are appended, so a 2500-byte entry read in chunks of 1000 gives 1000, 1000
        // and 500 bytes plus the unwritten rest, 3000 in all, then ZipOk; callers cut the result
        // to the entry's size.
        content->clear();
        std::string out;
        // Capped at 100000 calls so an extraction that never finishes ends with ZipMoreData
        // instead of hanging.
        for (int calls = 0; calls < 100000; ++calls) {
            const ZipResult result = Extract(index, out, chunk);
            // The first call that is not ZipMoreData delivered nothing, and its buffer is dropped.
            if (result != ZipMoreData) {
                return result;
            }
            // Delivered bytes are not counted by the result; the size is known from the entry.
            content->append(out);
        }
        return ZipMoreData;
    }

    std::unique_ptr<ExactBuffer> m_buffer;
    ZipArchivePtr m_archive;
};

TEST_F(ZipExtractTest, WholeEntryInOneCallThenEnd) {
    Open(BuildZip({{.name = "config/cg.txt", .content = "[global]\nname=demo\n"}}).bytes);
    int index = -1;
    ZipEntryInfo info;
    ASSERT_EQ(FindZipEntry(m_archive.get(), L"config/cg.txt", false, &index, &info), ZipOk);
    std::string out;
    // A buffer exactly the entry's size gets all of it but still returns ZipMoreData; only the
    // next call, finding nothing left, returns ZipOk.
    EXPECT_EQ(Extract(index, out, static_cast<size_t>(info.uncompressedSize)), ZipMoreData);
    EXPECT_EQ(out, "[global]\nname=demo\n");
    EXPECT_EQ(Extract(index, out, static_cast<size_t>(info.uncompressedSize)), ZipOk);
    // A new call starts the entry over.
    EXPECT_EQ(Extract(index, out, 8), ZipMoreData);
    EXPECT_EQ(out, "[global]");
}

TEST_F(ZipExtractTest, StoredAndDeflatedGiveTheSameBytes) {
    const std::string& text = LargeText();
    Open(BuildZip({{.name = "stored", .content = text, .method = test::Stored},
                   {.name = "deflated", .content = text, .method = test::Deflated}})
             .bytes);
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        std::string out;
        EXPECT_EQ(Extract(index, out, text.size()), ZipMoreData);
        EXPECT_EQ(out, text);
        EXPECT_EQ(Extract(index, out, text.size()), ZipOk);
    }
}

TEST_F(ZipExtractTest, ChunkedExtractionContinuesWhereItStopped) {
    const std::string& text = LargeText();
    Open(BuildZip({{.name = "stored", .content = text, .method = test::Stored},
                   {.name = "deflated", .content = text}})
             .bytes);
    // Chunks smaller than, equal to and larger than the 16 KiB input buffer, for each of the two
    // methods.
    for (size_t chunk : {size_t{1000}, size_t{16384}, size_t{40000}}) {
        for (int index : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "chunk " << chunk << " entry " << index);
            std::string content;
            ASSERT_EQ(ExtractAll(index, chunk, &content), ZipOk);
            // Drops the unwritten tail of the last chunk.
            content.resize(text.size());
            EXPECT_EQ(content, text);
        }
    }
}

TEST_F(ZipExtractTest, SwitchingEntriesAndGoingBack) {
    std::vector<ZipTestEntry> entries;
    for (int i = 0; i < 5; ++i) {
        // Even indices deflated, odd stored, with different lengths passed to SampleText so the
        // contents differ.
        entries.push_back(
            {.name = "e" + std::to_string(i),
             .content = test::SampleText(100 + static_cast<size_t>(i)),
             .method = static_cast<uint16_t>(i % 2 == 0 ? test::Deflated : test::Stored)});
    }
    Open(BuildZip(entries).bytes);
    std::string out;
    // Each switch closes the previous entry, so every call here, the second one on entry 4
    // included, delivers its entry's first 10 bytes.
    for (int index : {4, 2, 0, 3, 1, 4}) {
        SCOPED_TRACE(index);
        const std::string& content = entries[static_cast<size_t>(index)].content;
        ASSERT_EQ(Extract(index, out, 10), ZipMoreData);
        EXPECT_EQ(out, content.substr(0, 10));
    }
    // Entry 4 was left open after its first 10 bytes: it continues.
    ASSERT_EQ(Extract(4, out, 10), ZipMoreData);
    EXPECT_EQ(out, entries[4].content.substr(10, 10));
    // Five entries make 0 to 4 the valid indices.
    EXPECT_EQ(Extract(5, out, 10), ZipBadArguments);
    EXPECT_EQ(Extract(-1, out, 10), ZipBadArguments);
    // The failed call closed entry 4: it starts over.
    ASSERT_EQ(Extract(4, out, 10), ZipMoreData);
    EXPECT_EQ(out, entries[4].content.substr(0, 10));
}

TEST_F(ZipExtractTest, FindClosesTheOpenEntryOnlyWhenItFindsOne) {
    const std::string text = test::SampleText(1000);
    Open(BuildZip({{.name = "a", .content = text}, {.name = "b", .content = "bbb"}}).bytes);
    std::string out;
    ASSERT_EQ(Extract(0, out, 100), ZipMoreData);
    int index = 0;
    // A failed search leaves entry 0 open: the next call continues at byte 100.
    ASSERT_EQ(FindZipEntry(m_archive.get(), L"missing", false, &index, nullptr), ZipNotFound);
    ASSERT_EQ(Extract(0, out, 100), ZipMoreData);
    EXPECT_EQ(out, text.substr(100, 100));
    // A successful search closes the open entry even when it names that same entry, so reading
    // starts over.
    ASSERT_EQ(FindZipEntry(m_archive.get(), L"a", false, &index, nullptr), ZipOk);
    ASSERT_EQ(Extract(0, out, 100), ZipMoreData);
    EXPECT_EQ(out, text.substr(0, 100));
}

TEST_F(ZipExtractTest, EmptyEntryEndsAtOnce) {
    Open(BuildZip({{.name = "empty", .content = ""}, {.name = "dir/", .content = "", .method = 0}})
             .bytes);
    std::string out;
    // Nothing to deliver, so the first call already returns ZipOk rather than ZipMoreData.
    EXPECT_EQ(Extract(0, out, 10), ZipOk);
    EXPECT_EQ(Extract(1, out, 10), ZipOk);
}

TEST_F(ZipExtractTest, LocalHeaderMustAgreeWithCentralDirectory) {
    struct Case {
        const char* what;
        size_t field;  // offset in the local header
        uint32_t value;
        bool wide;
        ZipResult expected;
    };
    // Offsets in the 30-byte local header: version 4, flags 6 (bit 0 encryption), method 8, time
    // and date 10, CRC 14, sizes 18 and 22, name length 26; the signature is changed in one bit.
    const Case cases[] = {
        {"signature", 0, 0x04034B51, true, ZipFlationError},
        {"encrypted", 6, 1, false, ZipFlationError},
        {"method differs", 8, 0, false, ZipFlationError},
        {"CRC differs", 14, 0x12345678, true, ZipFlationError},
        {"compressed size differs", 18, 1, true, ZipFlationError},
        {"uncompressed size differs", 22, 1, true, ZipFlationError},
        {"name length differs", 26, 2, false, ZipFlationError},
        {"DOS time may differ", 10, 0, true, ZipMoreData},
        {"version may differ", 4, 45, false, ZipMoreData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case patches a fresh archive so only one field differs.
        ZipTestArchive archive = BuildZip({{.name = "x", .content = "hello hello hello"}});
        if (c.wide) {
            test::Put32(archive.bytes, archive.localHeaders[0] + c.field, c.value);
        } else {
            test::Put16(archive.bytes, archive.localHeaders[0] + c.field,
                        static_cast<uint16_t>(c.value));
        }
        Open(archive.bytes);
        std::string out;
        // 17 bytes is the whole "hello hello hello"; a refused header fails even the first call.
        EXPECT_EQ(Extract(0, out, 17), c.expected);
    }
}

TEST_F(ZipExtractTest, DataDescriptorFlagSkipsSizeAndCrcComparison) {
    ZipTestArchive archive = BuildZip({{.name = "x", .content = "hello hello hello"}});
    const size_t local = archive.localHeaders[0];
    // Bit 3 says sizes and CRC follow the data; with it set, zeros in the local header cause no
    // mismatch and the content still comes out.
    test::Put16(archive.bytes, local + 6, 1u << 3);
    test::Put32(archive.bytes, local + 14, 0);
    test::Put32(archive.bytes, local + 18, 0);
    test::Put32(archive.bytes, local + 22, 0);
    Open(archive.bytes);
    std::string out;
    EXPECT_EQ(Extract(0, out, 17), ZipMoreData);
    EXPECT_EQ(out, "hello hello hello");
}

TEST_F(ZipExtractTest, UnsupportedMethodIsUnreadable) {
    ZipTestArchive archive = BuildZip({{.name = "x", .content = "data", .method = test::Stored}});
    // The method is written in both headers so they agree and only the method itself is refused.
    test::Put16(archive.bytes, archive.localHeaders[0] + 8, 12);
    test::Put16(archive.bytes, archive.centralHeaders[0] + 10, 12);
    Open(archive.bytes);
    std::string out;
    EXPECT_EQ(Extract(0, out, 4), ZipFlationError);
}

TEST_F(ZipExtractTest, BrokenDeflateData) {
    const std::string& text = LargeText();
    const std::string packed = test::DeflateRaw(text);
    // Invalid block type 3 in the very first header: nothing can be delivered.
    ZipTestArchive invalid = BuildZip({{.name = "x", .content = text}});
    // +31 skips the 30-byte fixed header and the one-byte name "x" to the first byte of the
    // compressed data.
    invalid.bytes[invalid.localHeaders[0] + 31] = '\x07';
    Open(invalid.bytes);
    std::string out;
    EXPECT_EQ(Extract(0, out, 1000), ZipFlationError);

    // The data ends halfway: the first part arrives, then the error.
    ZipTestArchive truncated = BuildZip({{.name = "x", .content = text}});
    // Half the raw deflate length of the text, set in both headers so they still agree.
    const auto half = static_cast<uint32_t>(packed.size() / 2);
    test::Put32(truncated.bytes, truncated.localHeaders[0] + 18, half);
    test::Put32(truncated.bytes, truncated.centralHeaders[0] + 20, half);
    Open(truncated.bytes);
    std::string content;
    // 4096-byte chunks deliver part of the text before the cut stream fails.
    EXPECT_EQ(ExtractAll(0, 4096, &content), ZipFlationError);
    EXPECT_GT(content.size(), 0u);
    EXPECT_EQ(content.substr(0, 4096), text.substr(0, 4096));
}

TEST_F(ZipExtractTest, BufferLargerThanEntry) {
    Open(BuildZip({{.name = "x", .content = "abc"}}).bytes);
    std::string out;
    EXPECT_EQ(Extract(0, out, 100), ZipMoreData);
    EXPECT_EQ(out.substr(0, 4), std::string("abc\0", 4));
    EXPECT_EQ(Extract(0, out, 100), ZipOk);
}

}  // namespace
}  // namespace settings
