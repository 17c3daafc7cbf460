/*
 * Implements the archive handle API over a block of memory. OpenZip finds the end record and
 * allocates the archive state. FindZipEntry walks the central directory by name and describes the
 * match. ExtractZipEntry streams an entry's bytes over repeated calls, and CloseZipArchive frees
 * the state. These four record their result as the process-wide last result.
 */
#include "zip/ZipReader.h"

#include <new>
#include <string>
#include <string_view>

#include "support/Utf8.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntryDescription.h"
#include "zip/ZipLastResult.h"
#include "zip/ZipNameMatch.h"

namespace settings {

namespace {

constexpr size_t MaxWantedNameUnits = 255;
constexpr size_t MaxWantedNameBytes = ZipNameBytes - 1;

std::string_view StoredName(const ZipDirectoryEntry& entry) {
    return {entry.name, entry.header.nameLength};
}

// Walks the directory from entry 0; leaves the match current, or the old current when none.
bool LocateEntry(ZipCentralDirectory& directory, std::string_view wanted, bool ignoreCase) {
    const ZipDirectoryEntry saved = directory.Current();
    directory.First();
    do {
        const ZipDirectoryEntry& entry = directory.Current();
        // Names longer than the copied prefix are skipped, because the view built from nameLength
        // must stay within entry.name; such a name could not equal a wanted name of at most that
        // size anyway.
        if (entry.readable && entry.header.nameLength <= MaxWantedNameBytes &&
            ZipNamesMatch(StoredName(entry), wanted, ignoreCase)) {
            return true;
        }
    } while (directory.Next());
    directory.Restore(saved);
    return false;
}

}  // namespace

ZipArchive* OpenZip(const void* data, uint32_t length) {
    // A null pointer is allowed with zero length; the empty source then has no end record and
    // yields ZipCorrupt.
    if (data == nullptr && length > 0) {
        RecordZipResult(ZipBadArguments);
        return nullptr;
    }
    const ZipSource source(static_cast<const unsigned char*>(data), length);
    ZipEndRecord end;
    if (const ZipResult result = ReadZipEndRecord(source, &end); result != ZipOk) {
        RecordZipResult(result);
        return nullptr;
    }
    auto* archive = new (std::nothrow) ZipArchive(source, end);
    if (archive == nullptr) {
        RecordZipResult(ZipAllocateMemory);
        return nullptr;
    }
    // The result is ignored; an unreadable first header only makes later walks fail.
    archive->directory.First();
    RecordZipResult(ZipOk);
    return archive;
}

ZipResult FindZipEntry(ZipArchive* archive, const wchar_t* name, bool ignoreCase, int* index,
                       ZipEntryInfo* info) {
    if (archive == nullptr || name == nullptr) {
        return RecordZipResult(ZipBadArguments);
    }
    const std::wstring_view wideName(name);
    const std::string wanted = hoplib::string::WideToUtf8(wideName);
    // Names over 255 UTF-16 units, or longer than the stored prefix, are reported as not found
    // without a walk.
    const bool searchable = hoplib::string::Utf16Length(wideName) <= MaxWantedNameUnits &&
                            wanted.size() <= MaxWantedNameBytes;
    if (!searchable || !LocateEntry(archive->directory, wanted, ignoreCase)) {
        if (index != nullptr) {
            *index = -1;
        }
        if (info != nullptr) {
            *info = ZipEntryInfo{};
        }
        return RecordZipResult(ZipNotFound);
    }
    // Finding an entry ends any extraction in progress, so the next ExtractZipEntry starts that
    // entry's data from the beginning.
    archive->openEntry.Close();
    const ZipDirectoryEntry& entry = archive->directory.Current();
    if (archive->describedEntry.index != entry.index) {
        archive->describedEntry = DescribeZipEntry(archive->directory, entry);
    }
    if (index != nullptr) {
        *index = entry.index;
    }
    if (info != nullptr) {
        *info = archive->describedEntry;
    }
    return RecordZipResult(ZipOk);
}

ZipResult ExtractZipEntry(ZipArchive* archive, int index, void* buffer, uint32_t length) {
    if (archive == nullptr || (buffer == nullptr && length > 0)) {
        return RecordZipResult(ZipBadArguments);
    }
    ZipEntryReader& reader = archive->openEntry;
    if (index < 0 || index != reader.Index()) {
        reader.Close();
        if (index < 0 || index >= archive->directory.EntryCount()) {
            return RecordZipResult(ZipBadArguments);
        }
        if (!archive->directory.MoveTo(index) ||
            !reader.Open(archive->directory, archive->directory.Current())) {
            return RecordZipResult(ZipFlationError);
        }
    }
    // Calls with the same index continue the open entry and return ZipMoreData while bytes arrive.
    // The first call that delivers none closes the entry and returns ZipOk or ZipFlationError; a
    // CRC mismatch is only logged.
    if (reader.Fill(static_cast<unsigned char*>(buffer), length) > 0) {
        return RecordZipResult(ZipMoreData);
    }
    const bool failed = reader.Failed();
    reader.Close();
    return RecordZipResult(failed ? ZipFlationError : ZipOk);
}

void CloseZipArchive(ZipArchive* archive) {
    delete archive;
    RecordZipResult(ZipOk);
}

uint32_t PackageBytesBefore(const ZipArchive* archive) {
    return archive == nullptr ? 0 : archive->directory.BytesBefore();
}

}  // namespace settings
