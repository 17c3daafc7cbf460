/*
 * Implements the launcher-pack commands that attach a settings package to a client executable and
 * inspect it later. PackClient measures where the executable's own image ends and turns a folder
 * or .zip into ZIP bytes. It then runs the package checks and prints every finding. Only when
 * there is no error does it write the client bytes followed by the archive through a temporary
 * file renamed into place. ListPackage maps a packed client, lists the ZIP entries found from the
 * package start with libzip, then runs the same checks.
 */
#include "PackCommands.h"

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "PackageChecks.h"
#include "PackageReader.h"
#include "ZipWriter.h"
#include "zip/MappedFile.h"
#include "zip/PackageImage.h"
#include "zip/ZipReader.h"

namespace pack {

namespace {

namespace fs = std::filesystem;

constexpr const char* SettingsEntry = "config/cg.txt";

// Prints with the tool prefix and returns 1, the exit status of every refusal.
int Refuse(const std::string& message) {
    std::fprintf(stderr, "launcher-pack: %s\n", message.c_str());
    return 1;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// equivalent needs both paths to exist. When the output does not exist yet, the weakly canonical
// forms are compared instead, so "./client" and "client" still match.
bool SamePath(const std::string& a, const std::string& b) {
    std::error_code code;
    if (fs::exists(b, code) && fs::equivalent(a, b, code)) {
        return true;
    }
    return fs::weakly_canonical(a, code) == fs::weakly_canonical(b, code);
}

// Checks with the client's own reader that the archive opens and holds the settings.
bool ClientCanRead(const std::string& archive) {
    // The archive is opened from memory with the client's own reader, so the package is judged the
    // way the client will see it.
    settings::ZipArchivePtr zip(
        settings::OpenZip(archive.data(), static_cast<uint32_t>(archive.size())));
    if (!zip) {
        return false;
    }
    int index = -1;
    settings::ZipEntryInfo info;
    // The result is true only when the settings entry is found under this exact name.
    return settings::FindZipEntry(zip.get(), L"config/cg.txt", false, &index, &info) ==
           settings::ZipOk;
}

// A folder is collected and zipped, and it must contain the settings file as a regular file. Any
// other path is read whole and must open with the client's reader.
bool LoadPackage(const std::string& package, std::string& archive, std::string& error) {
    std::error_code code;
    if (fs::is_directory(package, code)) {
        std::vector<ZipInput> entries = CollectFolder(package, error);
        if (!error.empty()) {
            return false;
        }
        // This test runs after CollectFolder, so collection errors are reported first.
        if (!fs::is_regular_file(fs::path(package) / SettingsEntry, code)) {
            error = "the folder " + package + " has no " + SettingsEntry;
            return false;
        }
        archive = WriteZip(entries, error);
        return error.empty();
    }
    if (!ReadFile(package, archive)) {
        error = "cannot read " + package;
        return false;
    }
    if (!ClientCanRead(archive)) {
        error = package + " is not a ZIP archive holding " + SettingsEntry;
        return false;
    }
    return true;
}

// The bytes go to a sibling file, output + ".tmp", which is then renamed. The rename replaces any
// existing output, so it holds either its old content or the complete new file.
bool WriteAtomically(const std::string& output, const std::string& client,
                     const std::string& archive, std::string& error) {
    std::string temporary = output + ".tmp";
    std::error_code code;
    const fs::path folder = fs::path(output).parent_path();
    // An empty parent means the current folder, so nothing is created for it.
    if (!folder.empty() && !fs::is_directory(folder, code) &&
        !fs::create_directories(folder, code)) {
        error = "cannot create the folder " + folder.string() + ": " + code.message();
        return false;
    }
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + temporary + ": " + std::strerror(errno);
            return false;
        }
        std::ifstream in(client, std::ios::binary);
        // The client's bytes come first and the archive after them. This layout is what
        // ListPackage finds again from PackageStart.
        out << in.rdbuf();
        out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
        if (!out.flush()) {
            error = "cannot write " + temporary + ": " + std::strerror(errno);
            fs::remove(temporary, code);
            return false;
        }
    }
    // The client's permission bits are copied so the packed file stays executable; a failed stat
    // or chmod is ignored.
    struct stat clientStat {};
    if (stat(client.c_str(), &clientStat) == 0) {
        chmod(temporary.c_str(), clientStat.st_mode & 07777);
    }
    // On a failed rename, the temporary file is removed so nothing partial is left behind.
    fs::rename(temporary, output, code);
    if (code) {
        error = "cannot write " + output + ": " + code.message();
        fs::remove(temporary, code);
        return false;
    }
    return true;
}

}  // namespace

int PackClient(const std::string& client, const std::string& package, const std::string& output) {
    // Writing over the client is refused, so the unpacked input always remains.
    if (SamePath(client, output)) {
        return Refuse("the output must not be the client itself");
    }
    settings::MappedFile image;
    if (image.Open(client) != settings::MapResult::Mapped) {
        return Refuse("cannot read the client " + client);
    }
    // A negative start means the image cannot be measured. A start equal to the size means nothing
    // follows the image; a smaller start means bytes already follow it.
    int64_t start = settings::PackageStart(image.Data(), image.Size());
    if (start < 0) {
        return Refuse(client + " is not an executable this tool can measure");
    }
    if (static_cast<size_t>(start) < image.Size()) {
        return Refuse(client + " already carries a package");
    }
    std::string archive;
    std::string error;
    if (!LoadPackage(package, archive, error)) {
        return Refuse(error);
    }
    PackageContents contents;
    // The checks read the same bytes that will be appended, so they judge exactly what gets
    // written.
    if (!ReadPackageContents(archive.data(), archive.size(), contents, error)) {
        return Refuse(error);
    }
    const std::vector<Finding> findings = CheckPackage(contents);
    // Findings are printed before the decision, so warnings show even when packing goes ahead.
    for (const Finding& finding : findings) {
        std::fprintf(stderr, "launcher-pack: %s\n", FormatFinding(finding).c_str());
    }
    if (HasErrors(findings)) {
        return Refuse("refused " + package + ": fix the errors above; nothing was written");
    }
    if (!WriteAtomically(output, client, archive, error)) {
        return Refuse(error);
    }
    std::printf("packed %zu bytes of package into %s\n", archive.size(), output.c_str());
    return 0;
}

int ListPackage(const std::string& client) {
    settings::MappedFile image;
    if (image.Open(client) != settings::MapResult::Mapped) {
        return Refuse("cannot read the client " + client);
    }
    int64_t start = settings::PackageStart(image.Data(), image.Size());
    if (start < 0 || static_cast<size_t>(start) >= image.Size()) {
        return Refuse(client + " carries no package");
    }
    const unsigned char* tail = image.Data() + start;
    size_t tailSize = image.Size() - static_cast<size_t>(start);
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The source reads the mapped bytes in place (freep 0), so image must stay open while the
    // archive is in use; it lives until the function returns. If opening fails, the source is
    // freed here.
    zip_source_t* source = zip_source_buffer_create(tail, tailSize, 0, &zipError);
    zip_t* archive =
        source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &zipError) : nullptr;
    if (archive == nullptr) {
        zip_source_free(source);
        zip_error_fini(&zipError);
        return Refuse(client + " carries bytes that are not a readable ZIP archive");
    }
    // Columns are uncompressed size, compressed size, and a method label that only tells stored
    // entries apart from all others. Entries that fail stat are skipped.
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0) {
            std::printf("%10llu  %10llu  %s  %s\n", static_cast<unsigned long long>(stat.size),
                        static_cast<unsigned long long>(stat.comp_size),
                        stat.comp_method == ZIP_CM_STORE ? "stored  " : "deflated", stat.name);
        }
    }
    // Discarding closes the archive without writing anything back.
    zip_discard(archive);
    PackageContents contents;
    std::string error;
    if (!ReadPackageContents(tail, tailSize, contents, error)) {
        return Refuse(client + " carries a package with " + error);
    }
    // Unlike PackClient, findings go to standard output here and do not change the exit status,
    // which stays 0.
    for (const Finding& finding : CheckPackage(contents)) {
        std::printf("%s\n", FormatFinding(finding).c_str());
    }
    return 0;
}

}  // namespace pack
