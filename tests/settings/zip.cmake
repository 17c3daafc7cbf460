# ZIP reader and package locator tests.
launcher_add_test(zip_tests
    SOURCES ZipTestArchive.cpp ZipOpenTest.cpp ZipFindTest.cpp ZipExtractTest.cpp
            ZipHostileTest.cpp ZipWholeEntryTest.cpp PackageImageTest.cpp
    LIBS launcher_zip ZLIB::ZLIB)
