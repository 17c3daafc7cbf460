#include "zip/AppendedPackage.h"

#include "zip/ZipEndRecord.h"
#include "zip/ZipLastResult.h"
#include "zip/ZipSource.h"

namespace settings {

ZipArchive* OpenAppendedPackage(const unsigned char* file, uint32_t size, uint32_t start) {
    if (ZipArchive* package = OpenZip(file + start, size - start); package != nullptr) {
        return package;
    }
    const ZipResult packageFailure = LastZipResult();
    // Over the whole file the search could find an end record inside the image, or accept a
    // central directory that reaches back into it: neither is the package.
    ZipEndRecord end;
    if (ReadZipEndRecord(ZipSource(file, size), &end) != ZipOk || end.position <= start ||
        end.position - end.centralSize < start) {
        RecordZipResult(packageFailure);
        return nullptr;
    }
    return OpenZip(file, size);
}

}  // namespace settings
