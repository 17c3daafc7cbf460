/*
 * Keeps the received prefix of an interrupted download in a file beside the cache path, with the
 * server's validator in a second file. RangeHeaders builds the resume request from those files,
 * and Keep updates them from an interrupted answer. Complete joins the kept bytes with the last
 * answer and then removes both files.
 */
#include "update/PartialDownload.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "service/WholeFileWrite.h"

namespace update {

namespace {

constexpr int StatusOk = 200;
constexpr int StatusPartialContent = 206;
constexpr int StatusRangeNotSatisfiable = 416;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>());
}

}  // namespace

PartialDownload::PartialDownload(std::string cachePath) : m_cachePath(std::move(cachePath)) {}

std::vector<std::string> PartialDownload::RangeHeaders() const {
    std::error_code code;
    const uintmax_t size = std::filesystem::file_size(PartPath(), code);
    const std::vector<uint8_t> tag = ReadAll(TagPath());
    // A missing or empty part file, or a missing or empty tag, gives no headers, so the next
    // request asks for the whole file.
    if (code || size == 0 || tag.empty()) {
        return {};
    }
    // The range starts at the kept size: with 5000 bytes kept it asks for bytes=5000-.
    return {"Range: bytes=" + std::to_string(size) + "-",
            "If-Range: " + std::string(tag.begin(), tag.end())};
}

void PartialDownload::Keep(int status, const std::string& validator, const uint8_t* bytes,
                           size_t count) {
    if (status == StatusRangeNotSatisfiable) {
        Discard();
        return;
    }
    if (status == StatusOk && !validator.empty() && count > 0) {
        // A failed write only costs the next attempt the whole file again.
        if (service::WriteWholeFileReplacing(PartPath(), bytes, count) != 0 ||
            service::WriteWholeFileReplacing(TagPath(), validator.data(), validator.size()) != 0) {
            Discard();
        }
        return;
    }
    // A 206 only appends; the tag file is left unchanged.
    if (status == StatusPartialContent && count > 0) {
        std::vector<uint8_t> part = ReadAll(PartPath());
        part.insert(part.end(), bytes, bytes + count);
        if (service::WriteWholeFileReplacing(PartPath(), part.data(), part.size()) != 0) {
            Discard();
        }
    }
}

std::vector<uint8_t> PartialDownload::Complete(int status, const uint8_t* bytes, size_t count) {
    std::vector<uint8_t> whole;
    if (status == StatusPartialContent) {
        whole = ReadAll(PartPath());
    }
    whole.insert(whole.end(), bytes, bytes + count);
    Discard();
    return whole;
}

void PartialDownload::Discard() {
    std::error_code code;
    // Errors, such as a file that is already gone, are kept in code and ignored.
    std::filesystem::remove(PartPath(), code);
    std::filesystem::remove(TagPath(), code);
}

}  // namespace update
