/*
 * Tests that damaged or lying ZIP bytes give defined results instead of reads outside the source.
 * A two-entry archive is built: deflated text with a local UT block, then a stored file. It is
 * patched at the recorded header positions, copied into an exactly sized buffer and run through
 * ExerciseArchive. That function opens the archive, looks up both names and an absent one, and
 * extracts entries in 700-byte chunks. The first test checks each step's result against a table of
 * lies. The second truncates the bytes at every length and overwrites every byte with three
 * values, leaving out-of-bounds reads to the sanitizer build.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZipTestArchive.h"
#include "zip/ZipReader.h"

namespace settings {
namespace {

using test::BuildZip;
using test::ExactBuffer;
using test::ZipTestArchive;

ZipTestArchive TwoEntries() {
    return BuildZip({{.name = "config/cg.txt",
                      .content = test::SampleText(3000),
                      .localExtra = test::UnixTimeExtra(7, {1, 2, 3})},
                     {.name = "raw.bin", .content = "stored bytes", .method = test::Stored}});
}

// What the reader said about an archive after every operation was tried on it.
struct Exercise {
    // Every field starts as ZipOk, so when opening fails only open is set and the others keep this
    // default.
    ZipResult open = ZipOk;
    ZipResult findFirst = ZipOk;
    ZipResult findSecond = ZipOk;
    ZipResult extractFirst = ZipOk;   // last result of a chunked extraction of entry 0
    ZipResult extractSecond = ZipOk;  // and of entry 1
};

// Calls again while the reader reports ZipMoreData; entry 0's 3000 bytes take at least five
// 700-byte calls. After 200 calls the last result is returned, even if it is still ZipMoreData.
ZipResult ExtractInChunks(ZipArchive* archive, int index) {
    std::string chunk(700, '\0');
    ZipResult result = ZipMoreData;
    // More calls than any entry here needs; a lying size must still come to an end.
    for (int calls = 0; calls < 200 && result == ZipMoreData; ++calls) {
        result = ExtractZipEntry(archive, index, chunk.data(), static_cast<uint32_t>(chunk.size()));
    }
    return result;
}

// Every reader operation on bytes held in an exactly sized heap block.
Exercise ExerciseArchive(const std::string& bytes) {
    const ExactBuffer buffer(bytes);
    Exercise outcome;
    ZipArchivePtr archive(OpenZip(buffer.Data(), buffer.Size()));
    outcome.open = LastZipResult();
    if (!archive) {
        return outcome;
    }
    int index = 0;
    ZipEntryInfo info;
    // The first lookup ignores case and the second does not, so both matching paths run on the
    // damaged headers; index and info are simply overwritten.
    outcome.findFirst = FindZipEntry(archive.get(), L"config/cg.txt", true, &index, &info);
    outcome.findSecond = FindZipEntry(archive.get(), L"raw.bin", false, &index, &info);
    // Its result is not recorded; it makes the reader scan every header without a match.
    FindZipEntry(archive.get(), L"absent", false, &index, &info);
    outcome.extractFirst = ExtractInChunks(archive.get(), 0);
    outcome.extractSecond = ExtractInChunks(archive.get(), 1);
    // Indices 2, 11, 20 and so on up to 65 lie past the two real entries. With the counts patched
    // to 60, most of them fall inside the claimed count but have no header.
    for (int i = 2; i < 70; i += 9) {
        ExtractInChunks(archive.get(), i);
    }
    return outcome;
}

struct Lie {
    const char* what;
    std::function<void(ZipTestArchive&)> patch;
    Exercise expected;
};

TEST(ZipHostileTest, LyingArchivesStayInsideTheSource) {
    // Returns a patcher for a 32-bit central header field that takes its value at call time; the
    // two 16-bit builders below fix the value when they are made.
    const auto central = [](size_t entry, size_t field) {
        return [=](ZipTestArchive& a, uint32_t value) {
            test::Put32(a.bytes, a.centralHeaders[entry] + field, value);
        };
    };
    const auto central16 = [](size_t entry, size_t field, uint16_t value) {
        return [=](ZipTestArchive& a) {
            test::Put16(a.bytes, a.centralHeaders[entry] + field, value);
        };
    };
    const auto local16 = [](size_t entry, size_t field, uint16_t value) {
        return
            [=](ZipTestArchive& a) { test::Put16(a.bytes, a.localHeaders[entry] + field, value); };
    };
    // Compressed and uncompressed size, the same in both headers.
    const auto sizes = [](size_t entry, uint32_t compressed, uint32_t uncompressed) {
        // Both headers carry the same values, so they agree with each other.
        return [=](ZipTestArchive& a) {
            test::Put32(a.bytes, a.localHeaders[entry] + 18, compressed);
            test::Put32(a.bytes, a.localHeaders[entry] + 22, uncompressed);
            test::Put32(a.bytes, a.centralHeaders[entry] + 20, compressed);
            test::Put32(a.bytes, a.centralHeaders[entry] + 24, uncompressed);
        };
    };
    const auto counts = [](uint16_t value) {
        // Both entry counts in the end record, at offsets 8 and 10, get the same value.
        return [=](ZipTestArchive& a) {
            test::Put16(a.bytes, a.endRecord + 8, value);
            test::Put16(a.bytes, a.endRecord + 10, value);
        };
    };
    constexpr ZipResult Ok = ZipOk;
    constexpr ZipResult NotFound = ZipNotFound;
    constexpr ZipResult Flation = ZipFlationError;
    constexpr ZipResult Args = ZipBadArguments;
    // Each expected row follows Exercise's order: open, first lookup, second lookup, first
    // extraction, second extraction. In several rows, damage to one entry's header leaves the
    // other entry's results at ZipOk.
    const Lie lies[] = {
        {"nothing", [](ZipTestArchive&) {}, {Ok, Ok, Ok, Ok, Ok}},
        {"first name length past the end",
         central16(0, 28, 0xFFFF),
         {Ok, NotFound, NotFound, Flation, Flation}},
        {"first extra length past the end",
         central16(0, 30, 0xFFFF),
         {Ok, Ok, NotFound, Ok, Flation}},
        {"second comment length past the end", central16(1, 32, 0xFFFF), {Ok, Ok, Ok, Ok, Ok}},
        {"first central signature",
         [=](ZipTestArchive& a) { central(0, 0)(a, 0); },
         {Ok, NotFound, NotFound, Flation, Flation}},
        {"first local offset past the end",
         [=](ZipTestArchive& a) { central(0, 42)(a, 0x7FFFFFFF); },
         {Ok, Ok, Ok, Flation, Ok}},
        {"first local offset at the 32-bit limit",
         [=](ZipTestArchive& a) { central(0, 42)(a, 0xFFFFFFFF); },
         {Ok, Ok, Ok, Flation, Ok}},
        {"second local offset inside the central directory",
         [](ZipTestArchive& a) {
             // Points entry 1's local offset at its own central header, whose signature differs
             // from a local header's.
             test::Put32(a.bytes, a.centralHeaders[1] + 42,
                         static_cast<uint32_t>(a.centralHeaders[1]));
         },
         {Ok, Ok, Ok, Ok, Flation}},
        {"first local extra length past the end",
         local16(0, 28, 0xFFFF),
         {Ok, Ok, Ok, Flation, Ok}},
        {"second local name length past the end",
         local16(1, 26, 0xFFFF),
         {Ok, Ok, Ok, Ok, Flation}},
        {"stored sizes past the end", sizes(1, 0x7FFFFFFF, 0x7FFFFFFF), {Ok, Ok, Ok, Ok, Flation}},
        {"stored sizes at the 32-bit limit",
         sizes(1, 0xFFFFFFFF, 0xFFFFFFFF),
         {Ok, Ok, Ok, Ok, Flation}},
        {"stored compressed size past the end only",
         sizes(1, 0x7FFFFFFF, 12),
         {Ok, Ok, Ok, Ok, Ok}},
        {"deflated compressed size past the end", sizes(0, 0x7FFFFFFF, 3000), {Ok, Ok, Ok, Ok, Ok}},
        {"deflated sizes past the end", sizes(0, 0x7FFFFFFF, 0x7FFFFFFF), {Ok, Ok, Ok, Ok, Ok}},
        {"more entries than headers", counts(60), {Ok, Ok, Ok, Ok, Ok}},
        {"fewer entries than headers", counts(1), {Ok, Ok, NotFound, Ok, Args}},
        {"no entries", counts(0), {Ok, NotFound, NotFound, Args, Args}},
        // The directory is still found where it lies, but the local offsets now miss.
        {"central directory offset smaller than stored",
         [](ZipTestArchive& a) { test::Put32(a.bytes, a.endRecord + 16, 10); },
         {Ok, Ok, Ok, Flation, Flation}},
    };
    for (const Lie& lie : lies) {
        SCOPED_TRACE(lie.what);
        // A fresh archive for each lie, so patches never pile up.
        ZipTestArchive archive = TwoEntries();
        lie.patch(archive);
        const Exercise outcome = ExerciseArchive(archive.bytes);
        EXPECT_EQ(outcome.open, lie.expected.open);
        EXPECT_EQ(outcome.findFirst, lie.expected.findFirst);
        EXPECT_EQ(outcome.findSecond, lie.expected.findSecond);
        EXPECT_EQ(outcome.extractFirst, lie.expected.extractFirst);
        EXPECT_EQ(outcome.extractSecond, lie.expected.extractSecond);
    }
}

TEST(ZipHostileTest, EveryTruncationAndEveryDamagedByte) {
    const std::string bytes = TwoEntries().bytes;
    // Lengths run from 0 up to one byte short. Each prefix loses the end of the archive and each
    // suffix loses its start; the results are ignored.
    for (size_t length = 0; length < bytes.size(); ++length) {
        ExerciseArchive(bytes.substr(0, length));
        ExerciseArchive(bytes.substr(bytes.size() - length));
    }
    for (size_t position = 0; position < bytes.size(); ++position) {
        // Zero, the largest positive char value, and all bits set.
        for (char value : {'\x00', '\x7F', '\xFF'}) {
            std::string damaged = bytes;
            damaged[position] = value;
            ExerciseArchive(damaged);
        }
    }
    SUCCEED() << "no read outside the source (checked by the sanitizer build)";
}

}  // namespace
}  // namespace settings
