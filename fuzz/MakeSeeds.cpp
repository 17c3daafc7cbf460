// fuzz-seeds OUTDIR SOURCEDIR: writes the starting corpus of every harness into OUTDIR/<harness>,
// built from the cases the unit tests use: ZIP archives of the test builder, PE32 and ELF images,
// dictionary records, hash key texts, the demo cg.txt, session streams, server information
// answers and movie requests.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ZipTestArchive.h"
#include "hashdict/HashDictionary.h"
#include "hashdict/HashKey.h"
#include "protocol/SessionProtocol.h"

namespace {

namespace fs = std::filesystem;
using settings::test::BuildZip;
using settings::test::Put16;
using settings::test::Put32;
using settings::test::UnixTimeExtra;
using settings::test::ZipTestEntry;

// Writes seeds for one harness into root/harness, creating the folder and its parents on
// construction; files are named seed-1, seed-2 and so on in the order Add is called, replacing any
// of the same name.
class SeedWriter {
public:
    SeedWriter(const fs::path& root, const std::string& harness) : m_folder(root / harness) {
        fs::create_directories(m_folder);
    }
    void Add(const std::string& bytes) {
        // The counter is raised before use, so numbering starts at 1; the temporary stream closes
        // at the end of the statement, and a file that can't be opened is skipped without an
        // error.
        std::ofstream(m_folder / ("seed-" + std::to_string(++m_count)), std::ios::binary) << bytes;
    }

private:
    fs::path m_folder;
    int m_count = 0;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Le32(uint32_t value) {
    std::string bytes(4, '\0');
    Put32(bytes, 0, value);
    return bytes;
}

std::string Packet(const std::string& body) {
    // A packet is the magic number, the body's length, then the body.
    return Le32(service::PacketMagic) + Le32(static_cast<uint32_t>(body.size())) + body;
}

std::string WireString(const std::string& text) {
    std::string bytes(2, '\0');
    Put16(bytes, 0, static_cast<uint16_t>(text.size()));
    // The 16-bit length counts the text but not the closing zero byte: "tag" becomes two length
    // bytes holding 3, then "tag" and a zero, six bytes in all. Texts over 65535 bytes get a
    // truncated length.
    return bytes + text + '\0';
}

std::string GetFile(const std::string& name) {
    // A body starting with byte 2, then three 32-bit fields of 1, 2 and 3, then "tag" and the
    // requested name.
    return Packet("\x02" + Le32(1) + Le32(2) + Le32(3) + WireString("tag") + WireString(name));
}

// Names mode: the lengths of the cache folder's and the resource address's tails, the tails,
// then the name.
std::string NamesSeed(const std::string& local, const std::string& resource,
                      const std::string& name) {
    // Each tail length takes one byte, so NamesSeed("sub", "res/", "level1.dat") gives the bytes
    // 2, 3, 4 followed by "subres/level1.dat".
    std::string seed(1, '\x02');
    seed.push_back(static_cast<char>(local.size()));
    seed.push_back(static_cast<char>(resource.size()));
    return seed + local + resource + name;
}

void SessionSeeds(SeedWriter& out) {
    const std::string setAddresses =
        Packet("\x01" + WireString("/tmp/launcher-fuzz-session/sub") + WireString("http://cdn/"));
    // First byte: bit 0 sends the bytes as they are instead of after the client tag, bit 1 selects
    // the names mode, the rest seeds the splits.
    out.Add(std::string(1, '\0') + GetFile("a.swf"));
    out.Add(std::string(1, '\0') + setAddresses + GetFile("sub/b.png") + GetFile("../x.swf"));
    out.Add(std::string(1, '\x04') + "junk!" + GetFile("c.txt") + Packet("") + GetFile("d.dat"));
    // Declares a 20-byte body but supplies only one byte.
    out.Add(std::string(1, '\x08') + Le32(service::PacketMagic) + Le32(20) + "\x02");
    // Declares the largest positive 32-bit length with no body after it.
    out.Add(std::string(1, '\x0C') + Le32(service::PacketMagic) + Le32(0x7FFFFFFF));
    // The body stops after one field and a 200-character string, short of GetFile's layout.
    out.Add(std::string(1, '\x10') + Packet("\x02" + Le32(1) + WireString(std::string(200, 'n'))));
    // The explicit length 23 keeps the zero byte that ends the policy request.
    out.Add("\x01" + std::string("<policy-file-request/>\0", 23) + "ZRQM" + GetFile("e.swf"));
    out.Add("\x01ZRQX" + GetFile("f.swf"));
    out.Add("\x05ZR");
    // Names carrying CR LF pairs, a query, a fragment and a DEL byte.
    out.Add(std::string(1, '\0') + GetFile("a.swf\r\nSET owned 1\r\n") + GetFile("b?x=1") +
            GetFile("c#d") + GetFile("e\x7F.swf"));
    out.Add(NamesSeed("sub", "res/", "level1.dat"));
    out.Add(NamesSeed("", "", "res/a b\r\nX: 1\r\n.dat"));
    out.Add(NamesSeed("", "mirror?q=1/", "a.swf"));
    out.Add(NamesSeed("", "%2e./", "news%0d%0a.txt#x"));
    // The explicit length keeps the leading zero byte, which would otherwise end the literal.
    out.Add(NamesSeed("", "", std::string("\x00\x01\x1F\x7F\\/?#%", 9)));
}

void ZipSeeds(SeedWriter& out) {
    const std::string text = settings::test::SampleText(3000);
    out.Add(BuildZip({{.name = "config/cg.txt", .content = "[global]\nlinkCount=1\n"}}).bytes);
    out.Add(BuildZip({{.name = "hashdict.txt", .content = text, .method = settings::test::Stored},
                      {.name = "a", .content = text}})
                .bytes);
    out.Add(
        BuildZip(
            {{.name = "config/", .content = "", .externalAttributes = 0x10},
             {.name = "CONFIG/CG.TXT", .content = "x", .localExtra = UnixTimeExtra(7, {1, 2, 3})}},
            0, "comment")
            .bytes);
    // Both are preceded by 64 junk bytes; only the first archive is built with 64 as its second
    // argument.
    out.Add(std::string(64, 'E') + BuildZip({{.name = "a", .content = text}}, 64).bytes);
    out.Add(std::string(64, 'E') + BuildZip({{.name = "a", .content = "plain"}}).bytes);
    settings::test::ZipTestArchive described =
        BuildZip({{.name = "hashdict.txt", .content = "abc", .method = settings::test::Stored}});
    Put16(described.bytes, described.localHeaders[0] + 6, 8);  // data descriptor flag
    out.Add(described.bytes);
}

// Builds a zero-filled image of fileSize bytes with the MZ signature, the PE header offset at
// 0x3C, the section count and a 224-byte optional header size, so the 40-byte section entries
// start at 0x80 + 248. Each entry's size goes at +16 and its file position at +20; sections before
// the last get 0x200 bytes each from 0x400 on.
std::string PeImage(uint16_t sections, uint32_t lastPointer, uint32_t lastSize, size_t fileSize) {
    const uint32_t peOffset = 0x80;
    std::string bytes(fileSize, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, 0x3C, peOffset);
    std::memcpy(bytes.data() + peOffset, "PE\0\0", 4);
    Put16(bytes, peOffset + 6, sections);
    Put16(bytes, peOffset + 20, 224);
    const size_t table = peOffset + 248;
    for (uint16_t i = 0; i + 1 < sections; ++i) {
        Put32(bytes, table + i * 40 + 16, 0x200);
        Put32(bytes, table + i * 40 + 20, 0x400 + i * 0x200);
    }
    const size_t last = table + (sections - 1u) * 40;
    Put32(bytes, last + 16, lastSize);
    Put32(bytes, last + 20, lastPointer);
    return bytes;
}

void PackageSeeds(SeedWriter& out) {
    const std::string package =
        BuildZip({{.name = "config/cg.txt", .content = "[global]\n"}}).bytes;
    // Three sections at 0x400, 0x600 and 0x800, the last 0x300 long, end at 0xB00, exactly the
    // image size, so the package follows straight after; the next image's single section at 0x200,
    // 0x100 long, ends at 0x300 likewise.
    out.Add(PeImage(3, 0x800, 0x300, 0xB00) + package);
    out.Add(PeImage(1, 0x200, 0x100, 0x300) + package);
    // A real ELF executable of the system with a package behind it.
    const std::string elf = ReadFile("/usr/bin/true");
    // No seed is written if the file can't be read.
    if (!elf.empty()) {
        out.Add(elf + package);
    }
}

void DictionarySeeds(SeedWriter& out) {
    std::string file;
    service::AppendDictionaryRecord(file, "a.swf", -5);
    service::AppendDictionaryRecord(file, "sub/b.png", 1234);
    // a.swf appears twice with different values, so a reader must keep one of them.
    service::AppendDictionaryRecord(file, "a.swf", 7);
    out.Add(file);
    // A record whose length byte promises five key bytes but only two follow.
    out.Add(file + "\x05" + "ab");
    // A length byte of 0x80 is negative when read as a signed byte.
    out.Add(file + "\x80" + "xyz");
    std::string longKey;
    // The longest key a length byte of 0 to 127 allows.
    service::AppendDictionaryRecord(longKey, std::string(127, 'k'), 0x7FFFFFFF);
    out.Add(longKey);
}

void HashKeySeeds(SeedWriter& out) {
    out.Add(service::FormatHashKey({-1, 123456}));
    // The largest unsigned 32-bit value with -1, then repeated spaces with CR LF, a number beyond
    // any 64-bit integer, and a text missing its second number.
    out.Add("4294967295 -1");
    out.Add("-1    7\r\n");
    out.Add("99999999999999999999 3");
    out.Add("12 ");
}

void SettingsSeeds(SeedWriter& out, const fs::path& sourceDir) {
    // The demo package's own cg.txt from the source tree; empty if it isn't there.
    out.Add(ReadFile(sourceDir / "demo/package/config/cg.txt"));
    // A UTF-8 byte order mark, a key in other letter case, an empty value and a 16-character
    // aesKey; the last seed has a shorter one.
    out.Add("\xEF\xBB\xBF[global]\nlinkcount=2\nport=\naesKey=0123456789abcdef\n[Link1]\nurl=x\n");
    out.Add("[global]\nlinkCount=1\npicCount=2\n[gamePic1]\nx=3\n[gamebutton1]\ntitle=t\n");
    out.Add("[global]\naesKey=short\n");
}

// The answers of the update tests' game server and the cases of the update flow's tests.
void ServerInfoSeeds(SeedWriter& out) {
    const std::string values =
        "<flashVars>connectPort=7000&amp;version=2</flashVars><cdnUrl>http://127.0.0.1:8/cdn</"
        "cdnUrl>"
        "<asynUrl>http://127.0.0.1:8/asyn</asynUrl>";
    out.Add("<?xml version=\"1.0\"?><root>" + values + "</root>");
    out.Add("<root><flashVars/><cdnUrl>http://cdn/</cdnUrl><asynUrl></asynUrl></root>");
    // The same values under a root element with another name.
    out.Add("<?xml version=\"1.0\"?><other>" + values + "</other>");
    // No asynUrl element at all.
    out.Add("<root><flashVars>a</flashVars><cdnUrl>b</cdnUrl></root>");
    // A comment, an attribute, CDATA, character references and inner spaces in one answer.
    out.Add(
        "<!-- c --><root a='1'><cdnUrl><![CDATA[x<y]]></cdnUrl><flashVars>&#x4E2D;&lt;</flashVars>"
        "<asynUrl> a  b </asynUrl></root>");
    // A root nested inside the root.
    out.Add("<root><root><flashVars>1</flashVars></root><cdnUrl/><asynUrl/></root>");
    out.Add("not xml at all");
    // Found by this harness: UTF-8 lead bytes up to the end made the parser read past the text.
    out.Add("<root><flashVars>a</flashVars><cdnUrl>" + std::string(13, '\xd5') +
            "\xd7\xd5\xd5\xd5$" + std::string(8, '\xd5') + "o" + std::string(5, '\xd5'));
}

// The requests of the bridge's tests, as UTF-8 (first byte even).
void FlashCallSeeds(SeedWriter& out) {
    const auto invoke = [](const std::string& arguments, const std::string& name = "JsCallClient") {
        return "\x00<invoke name=\"" + name + "\" returntype=\"xml\"><arguments>" + arguments +
               "</arguments></invoke>";
    };
    out.Add(
        invoke("<string>6</string><number>7</number><string></string><true/><string>a&lt;b&amp;"
               "c&quot;d&apos;e</string><string>中文</string>"));
    out.Add(invoke("<number>1</number>"));
    // Nine string arguments in one call.
    out.Add(
        invoke("<string>0</string><string>1</string><string>2</string><string>3</string>"
               "<string>4</string><string>5</string><string>6</string><string>7</string>"
               "<string>8</string>"));
    // A call under another name.
    out.Add(invoke("<string>1</string>", "ClientCallJs"));
    // The invoke element is never closed.
    out.Add(std::string(1, '\0') +
            "<invoke name=\"JsCallClient\"><arguments><string>1</string></arguments>");
    // A number text with a leading space, a sign and trailing letters, and a 900-character string.
    out.Add(invoke("<string> -12abc</string><string>" + std::string(900, 'x') + "</string>"));
    std::string wide(1, '\x01');
    for (char c : std::string("<invoke name=\"JsCallClient\"><arguments><string>5</string>")) {
        // The odd first byte selects raw units: each character is followed by sizeof(wchar_t) - 1
        // zero bytes, so it fills one wide unit with its code in the lowest-addressed byte.
        wide += std::string(1, c) + std::string(sizeof(wchar_t) - 1, '\0');
    }
    out.Add(wide);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz-seeds OUTDIR SOURCEDIR\n");
        // A wrong argument count exits with 2 before anything is written.
        return 2;
    }
    const fs::path root = argv[1];
    SeedWriter session(root, "fuzz_session");
    SessionSeeds(session);
    SeedWriter zip(root, "fuzz_zip");
    ZipSeeds(zip);
    SeedWriter package(root, "fuzz_package_start");
    PackageSeeds(package);
    SeedWriter dictionary(root, "fuzz_hashdict");
    DictionarySeeds(dictionary);
    SeedWriter hashKey(root, "fuzz_hashkey");
    HashKeySeeds(hashKey);
    SeedWriter settingsSeeds(root, "fuzz_settings");
    // Only the settings seeds read the source directory.
    SettingsSeeds(settingsSeeds, argv[2]);
    SeedWriter serverInfo(root, "fuzz_serverinfo");
    ServerInfoSeeds(serverInfo);
    SeedWriter flashCall(root, "fuzz_flashcall");
    FlashCallSeeds(flashCall);
    return 0;
}
