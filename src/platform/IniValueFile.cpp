/*
 * Gives access to one value of an INI file at a time without keeping the file in memory. Every
 * call loads the whole file into a fresh SimpleIni store, and Write and Remove then save the whole
 * store back through ReplaceFile. Nothing is cached between calls, so each call sees what other
 * writers have saved up to that moment.
 */
#include "platform/IniValueFile.h"

#include <SimpleIni.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/ReplaceFile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

bool LoadStore(const std::string& path, CSimpleIniA& store) {
    // Values are treated as UTF-8.
    store.SetUnicode(true);
    // "name=value" as the registry store and config.ini have always been written.
    store.SetSpaces(false);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A missing file is an empty store. This test comes before the error test, so a missing file
    // is never a failure.
    if (status.type() == fs::file_type::not_found) {
        return true;
    }
    // Read here rather than by SimpleIni, which sizes its buffer from whatever the path names (a
    // folder reports an absurd size).
    if (error || status.type() != fs::file_type::regular) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // LoadData reports errors as negative codes.
    return !in.bad() && store.LoadData(text) >= 0;
}

bool SaveStore(const std::string& path, const CSimpleIniA& store) {
    std::string text;
    // The store is serialised into memory first, so a failed serialisation leaves the file
    // untouched.
    return store.Save(text) >= 0 && ReplaceFile(path, text);
}

}  // namespace

bool IniValueFile::Readable() const {
    CSimpleIniA store;
    return LoadStore(m_path, store);
}

std::optional<std::string> IniValueFile::Read(const std::string& section,
                                              const std::string& key) const {
    CSimpleIniA store;
    if (!LoadStore(m_path, store)) {
        return std::nullopt;
    }
    const char* value = store.GetValue(section.c_str(), key.c_str(), nullptr);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

bool IniValueFile::Write(const std::string& section, const std::string& key,
                         const std::string& value) {
    CSimpleIniA store;
    if (!LoadStore(m_path, store)) {
        return false;
    }
    // SetValue adds the section and key when they are missing, and the save creates a file that
    // did not exist.
    return store.SetValue(section.c_str(), key.c_str(), value.c_str()) >= 0 &&
           SaveStore(m_path, store);
}

bool IniValueFile::Remove(const std::string& section, const std::string& key) {
    CSimpleIniA store;
    if (!LoadStore(m_path, store)) {
        return false;
    }
    // The last argument drops the section once its last key is gone. A key that was not there
    // counts as success, and nothing is written.
    if (!store.Delete(section.c_str(), key.c_str(), true)) {
        return true;
    }
    CSimpleIniA::TNamesDepend sections;
    store.GetAllSections(sections);
    // With no section left, the file itself is removed. A file that is already missing counts as
    // removed, because remove then reports false without setting an error.
    if (sections.empty()) {
        std::error_code error;
        return fs::remove(m_path, error) || !error;
    }
    return SaveStore(m_path, store);
}

}  // namespace platform
