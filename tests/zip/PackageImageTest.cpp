/*
 * Checks PackageStart, which measures where an executable image's own bytes end in a buffer so
 * anything appended after them can be found, returning -1 when the buffer is neither PE nor ELF or
 * its headers cannot be read within it. PE and ELF files are built by hand with PutLe so each
 * header field can be set or broken, and the running test binary serves as a real ELF file.
 * MappedFile is checked for a whole-file mapping, for moving, and for the result it reports on
 * each kind of failure.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "ZipTestArchive.h"
#include "zip/MappedFile.h"
#include "zip/PackageImage.h"

namespace settings {
namespace {

using test::ExactBuffer;

// PackageStart gets the ExactBuffer's data and size rather than the string's.
int64_t StartOf(const std::string& bytes) {
    const ExactBuffer buffer(bytes);
    return PackageStart(buffer.Data(), buffer.Size());
}

// Writes width bytes of value, lowest byte first unless bigEndian; 0x0102 in 2 bytes becomes 02
// 01, or 01 02 big-endian.
void PutLe(std::string& bytes, size_t position, uint64_t value, unsigned width,
           bool bigEndian = false) {
    for (unsigned i = 0; i < width; ++i) {
        const unsigned shift = 8 * (bigEndian ? width - 1 - i : i);
        // at() throws std::out_of_range when a field would run past the end, so a builder cannot
        // write outside its bytes.
        bytes.at(position + i) = static_cast<char>((value >> shift) & 0xFF);
    }
}

// A PE32 file: DOS header, PE header at peOffset, sections with their raw data pointers.
std::string PeImage(uint32_t peOffset, uint16_t sections, uint32_t lastPointer, uint32_t lastSize,
                    size_t fileSize) {
    std::string bytes(fileSize, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // Offset 0x3C holds where the PE header starts.
    PutLe(bytes, 0x3C, peOffset, 4);
    std::memcpy(bytes.data() + peOffset, "PE\0\0", 4);
    PutLe(bytes, peOffset + 6, sections, 2);
    // The declared optional-header size says PE32+; the rule ignores it.
    PutLe(bytes, peOffset + 20, 240, 2);
    // The section table begins 248 bytes after the PE header: 4-byte signature, 20-byte file
    // header and a 224-byte PE32 optional header, whatever size offset 20 declares.
    const size_t table = peOffset + 248;
    for (uint16_t i = 0; i + 1 < sections; ++i) {
        // Each 40-byte section header has its raw data size at +16 and pointer at +20; sections
        // before the last get 0x200 bytes at 0x400, 0x600 and so on.
        PutLe(bytes, table + i * 40 + 16, 0x200, 4);
        PutLe(bytes, table + i * 40 + 20, 0x400 + i * 0x200, 4);
    }
    const size_t last = table + (sections - 1u) * 40;
    PutLe(bytes, last + 16, lastSize, 4);
    PutLe(bytes, last + 20, lastPointer, 4);
    return bytes;
}

TEST(PackageImageTest, PeSectionTableRule) {
    // The start is the last section's pointer plus size, 0x800 + 0x300 = 0xB00, leaving 0xB00 up
    // to 0x1000 as the appended part.
    EXPECT_EQ(StartOf(PeImage(0x80, 3, 0x800, 0x300, 0x1000)), 0xB00);
    // One section, 0x200 + 0x100 = 0x300, exactly the file size.
    EXPECT_EQ(StartOf(PeImage(0x40, 1, 0x200, 0x100, 0x300)), 0x300);
    // A start beyond the file is reported as it is; the caller sees no package.
    EXPECT_EQ(StartOf(PeImage(0x80, 3, 0x800, 0x1000, 0x1000)), 0x1800);
    // 0xFFFFFFFF + 0xFFFFFFFF = 0x1FFFFFFFE shows the sum is taken in 64 bits without wrapping.
    EXPECT_EQ(StartOf(PeImage(0x80, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0x400)), 0x1FFFFFFFE);
}

TEST(PackageImageTest, LyingPeHeadersNeverReadOutsideTheFile) {
    const std::string good = PeImage(0x80, 3, 0x800, 0x300, 0x1000);
    // Copies the good image and overwrites one field in it.
    const auto with = [&](size_t position, uint64_t value, unsigned width) {
        std::string bytes = good;
        PutLe(bytes, position, value, width);
        return bytes;
    };
    // The last section header starts at 0x80 + 248 + 2 * 40 = 0x1C8; its raw data pointer
    // ends at 0x1E0.
    const std::pair<const char*, std::string> cases[] = {
        {"only MZ", "MZ"},
        {"cut before the PE offset", good.substr(0, 0x3E)},
        {"PE offset past the end", with(0x3C, 0x2000, 4)},
        {"PE offset at the 32-bit limit", with(0x3C, 0xFFFFFFFF, 4)},
        {"section count past the end", with(0x86, 0xFFFF, 2)},
        {"no sections", with(0x86, 0, 2)},
        {"cut inside the raw data pointer", good.substr(0, 0x1E0 - 1)},
    };
    // 0x86 is the section count (0x80 + 6); 0xFFFF sections would put the table far past the
    // 0x1000 bytes, and the other cases end the bytes before a field that must be read.
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(StartOf(bytes), -1);
    }
    // Cut right after the last raw data pointer the start is still 0xB00: the bytes need only
    // reach that field, not the section data.
    EXPECT_EQ(StartOf(good.substr(0, 0x1E0)), 0xB00);
}

TEST(PackageImageTest, NeitherPeNorElf) {
    EXPECT_EQ(StartOf(""), -1);
    // A zip local header at the start is neither image format.
    EXPECT_EQ(StartOf("PK\x03\x04 a zip archive"), -1);
    EXPECT_EQ(PackageStart(nullptr, 0), -1);
}

std::string ReadFile(const std::string& path) {
    // Reads the whole file in binary; an unreadable path gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(PackageImageTest, ElfRuleOnThisTestBinary) {
    const std::string self = ReadFile("/proc/self/exe");
    ASSERT_GT(self.size(), 1000u);
    // With nothing appended the measured end is the file size; a zip appended after it leaves the
    // start at that size.
    EXPECT_EQ(StartOf(self), static_cast<int64_t>(self.size()));
    const std::string package = test::BuildZip({{.name = "config/cg.txt", .content = "x"}}).bytes;
    EXPECT_EQ(StartOf(self + package), static_cast<int64_t>(self.size()));
    // Cut before its section header table, the file cannot be measured.
    EXPECT_EQ(StartOf(self.substr(0, self.size() - 1)), -1);
    EXPECT_EQ(StartOf(self.substr(0, 64)), -1);
}

// A 32-bit ELF file: header, one program header, three section headers at the end.
std::string Elf32(bool bigEndian) {
    std::string bytes(0x400, '\0');
    std::memcpy(bytes.data(),
                "\x7F"
                "ELF",
                4);
    // Class 1 means 32-bit; data encoding 2 means big-endian and 1 little-endian, so every field
    // below is read in the chosen order.
    bytes[4] = 1;
    bytes[5] = bigEndian ? 2 : 1;
    const auto put = [&](size_t position, uint64_t value, unsigned width) {
        PutLe(bytes, position, value, width, bigEndian);
    };
    put(0x1C, 52, 4);     // program headers
    put(0x20, 0x300, 4);  // section headers
    // Program header entries are 32 bytes, one of them at 52; section header entries are 40 bytes,
    // three of them at 0x300, ending at 0x300 + 120 = 0x378.
    put(0x2A, 32, 2);
    put(0x2C, 1, 2);
    put(0x2E, 40, 2);
    put(0x30, 3, 2);
    put(52 + 4, 0, 4);  // segment: offset 0, 0x200 bytes in the file
    put(52 + 16, 0x200, 4);
    const size_t section = 0x300 + 40;
    // Section 1 has type 1 at +4, offset at +16 and size at +20, ending at 0x2A0 inside the file;
    // section 0 stays all zero.
    put(section + 4, 1, 4);  // PROGBITS 0x200..0x2A0
    put(section + 16, 0x200, 4);
    put(section + 20, 0xA0, 4);
    // Type 8 with size 0x100000: since StartOf(elf) below equals the file size, such a section is
    // not counted.
    put(section + 40 + 4, 8, 4);  // NOBITS far beyond: no file content
    put(section + 40 + 16, 0x2A0, 4);
    put(section + 40 + 20, 0x100000, 4);
    // The bytes end with the section header table, 0x378 bytes, so that table is the furthest
    // part.
    return bytes.substr(0, 0x300 + 3 * 40);
}

TEST(PackageImageTest, ElfRuleOnBuilt32BitFiles) {
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        std::string elf = Elf32(bigEndian);
        const auto end = static_cast<int64_t>(elf.size());
        EXPECT_EQ(StartOf(elf), end);
        EXPECT_EQ(StartOf(elf + "appended package"), end);
        // A section or segment reaching further moves the end.
        std::string longer = elf;
        // Section 1 grown to 0x400 bytes ends at 0x200 + 0x400 = 0x600, past 0x378; the padding
        // keeps it inside the file.
        PutLe(longer, 0x300 + 40 + 20, 0x400, 4, bigEndian);
        EXPECT_EQ(StartOf(longer + std::string(0x400, 'p')), 0x600);
        std::string segment = elf;
        // A segment of 0x800 file bytes from offset 0 ends at 0x800.
        PutLe(segment, 52 + 16, 0x800, 4, bigEndian);
        EXPECT_EQ(StartOf(segment + std::string(0x800, 'p')), 0x800);
        // Tables that lie outside the file.
        std::string sections = elf;
        // 0x4000 section headers of 40 bytes would reach far past 0x378.
        PutLe(sections, 0x30, 0x4000, 2, bigEndian);
        EXPECT_EQ(StartOf(sections), -1);
        std::string segments = elf;
        // A program header offset 16 below the 32-bit limit leaves no room for a 32-byte entry in
        // the file.
        PutLe(segments, 0x1C, 0xFFFFFFF0, 4, bigEndian);
        EXPECT_EQ(StartOf(segments), -1);
        std::string entrySize = elf;
        // A section entry size of 0 is refused.
        PutLe(entrySize, 0x2E, 0, 2, bigEndian);
        EXPECT_EQ(StartOf(entrySize), -1);
    }
    std::string badClass = Elf32(false);
    // Class 3 is neither of the two ELF classes.
    badClass[4] = 3;
    EXPECT_EQ(StartOf(badClass), -1);
}

class MappedFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkstemp fills in XXXXXX and creates the file, so each test gets its own path; only the
        // name is kept.
        char pattern[] = "/tmp/mapped-file-XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        m_path = pattern;
    }
    void TearDown() override { std::remove(m_path.c_str()); }

    void Write(const std::string& content) {
        // Truncates so a shorter write leaves no old bytes behind.
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << content;
    }

    std::string m_path;
};

TEST_F(MappedFileTest, MapsTheWholeFile) {
    Write("0123456789");
    MappedFile file;
    ASSERT_EQ(file.Open(m_path), MapResult::Mapped);
    EXPECT_TRUE(file.IsOpen());
    ASSERT_EQ(file.Size(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), file.Size()), "0123456789");
    // Moving hands the mapping over and leaves the source closed.
    MappedFile moved(std::move(file));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(moved.Size(), 10u);
    EXPECT_EQ(moved.Data()[9], '9');
}

TEST_F(MappedFileTest, MissingEmptyAndDirectory) {
    MappedFile file;
    EXPECT_EQ(file.Open(m_path + "-missing"), MapResult::OpenFailed);
    Write("");
    // A zero-length file opens but reports MappingFailed.
    EXPECT_EQ(file.Open(m_path), MapResult::MappingFailed);
    EXPECT_EQ(file.Open("/tmp"), MapResult::OpenFailed);
    // Failed opens leave the object closed with no data.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Data(), nullptr);
}

TEST_F(MappedFileTest, NoRoomForTheViewIsAViewFailure) {
    Write("0123456789");
    // In a child whose address space may not grow any more.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_AS, &none);
        MappedFile file;
        // _exit skips exit handlers and buffered output copied from the parent; the MapResult
        // value must fit the 8 bits of an exit status.
        _exit(static_cast<int>(file.Open(m_path)));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(MapResult::ViewFailed));
}

TEST_F(MappedFileTest, RunningExecutable) {
    MappedFile self;
    ASSERT_EQ(self.Open("/proc/self/exe"), MapResult::Mapped);
    // The mapped running binary measures the same as the bytes read in ElfRuleOnThisTestBinary.
    EXPECT_EQ(PackageStart(self.Data(), self.Size()), static_cast<int64_t>(self.Size()));
}

}  // namespace
}  // namespace settings
