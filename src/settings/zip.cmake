# ZIP reader and package locator: launcher_zip.
add_library(launcher_zip STATIC
    AppendedPackage.cpp
    MappedFile.cpp
    PackageImage.cpp
    PackageImageElf.cpp
    ZipCentralDirectory.cpp
    ZipEndRecord.cpp
    ZipEntryDescription.cpp
    ZipEntryReader.cpp
    ZipLocalHeader.cpp
    ZipNameMatch.cpp
    ZipReader.cpp
    ZipResult.cpp
    ZipSource.cpp
    ZipWholeEntry.cpp
)
target_include_directories(launcher_zip PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(launcher_zip PUBLIC ZLIB::ZLIB PRIVATE launcher_support)
