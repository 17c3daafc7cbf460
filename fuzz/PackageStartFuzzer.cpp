// Measures arbitrary executable images (ELF, or PE32 for files that start with "MZ") for where
// an appended package would begin, then opens the whole file as the client opens its package.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "zip/PackageImage.h"
#include "zip/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A heap block of exactly the input's size, so any read past its end is caught.
    std::unique_ptr<unsigned char[]> image(new unsigned char[size]);
    if (size > 0) {
        std::memcpy(image.get(), data, size);
    }
    int64_t start = settings::PackageStart(image.get(), size);
    if (start < -1) {
        std::abort();
    }
    if (start >= 0 && static_cast<uint64_t>(start) < size) {
        settings::ZipArchivePtr package(
            settings::OpenZip(image.get(), static_cast<uint32_t>(size)));
        if (package) {
            int index = -1;
            settings::ZipEntryInfo info;
            settings::FindZipEntry(package.get(), L"config/cg.txt", false, &index, &info);
        }
    }
    return 0;
}
