/*
 * Reads one entry completely through the archive's single shared entry reader and checks it
 * against its directory record.
 */
#include "zip/ZipWholeEntry.h"

#include "zip/ZipArchive.h"
#include "zip/ZipLastResult.h"

namespace settings {

ZipResult ReadWholeZipEntry(ZipArchive* archive, int index, uint32_t maxBytes,
                            std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (archive == nullptr || index < 0 || index >= archive->directory.EntryCount()) {
        return RecordZipResult(ZipBadArguments);
    }
    ZipEntryReader& reader = archive->openEntry;
    // The archive has only one openEntry, so closing it first drops any entry that was left
    // part-read by ExtractZipEntry.
    reader.Close();
    if (!archive->directory.MoveTo(index)) {
        return RecordZipResult(ZipFlationError);
    }
    const ZipDirectoryEntry& entry = archive->directory.Current();
    const uint32_t size = entry.header.uncompressedSize;
    // The stated size is checked before the resize, so a record that claims a huge size allocates
    // nothing.
    if (size > maxBytes) {
        return RecordZipResult(ZipMemorySize);
    }
    if (!reader.Open(archive->directory, entry)) {
        return RecordZipResult(ZipFlationError);
    }
    bytes.resize(size);
    const uint32_t delivered = reader.Fill(bytes.data(), size);
    // All three conditions must hold. A short delivery, an inflate failure or a CRC mismatch each
    // count as corrupt, and the reader is closed either way.
    const bool whole = delivered == size && !reader.Failed() && reader.CrcMatches();
    reader.Close();
    if (!whole) {
        bytes.clear();
        return RecordZipResult(ZipCorrupt);
    }
    return RecordZipResult(ZipOk);
}

}  // namespace settings
