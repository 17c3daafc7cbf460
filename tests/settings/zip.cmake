# ZIP reader and package locator tests.
launcher_add_test(NAME zip_tests LABEL unit
    SOURCES ZipTestArchive.cpp ZipOpenTest.cpp ZipFindTest.cpp ZipExtractTest.cpp
            ZipHostileTest.cpp ZipWholeEntryTest.cpp PackageImageTest.cpp
    LIBRARIES launcher_zip ZLIB::ZLIB)
