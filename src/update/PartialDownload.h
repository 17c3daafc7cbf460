#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace update {

// What arrived of an interrupted download, kept beside its cache file (never in its place) as
// PATH.partial, with the answer's ETag or Last-Modified in PATH.partial-tag, so that the next
// attempt asks only for the rest.
class PartialDownload {
public:
    explicit PartialDownload(std::string cachePath);

    // Range and If-Range for the next request; none without a kept part and its tag.
    std::vector<std::string> RangeHeaders() const;
    // The bytes of an interrupted answer: a 200 (with a tag) replaces the kept part, a 206
    // continues it; a 416 drops it. Other answers leave it.
    void Keep(int status, const std::string& validator, const uint8_t* bytes, size_t count);
    // The whole file from a complete answer, the kept part dropped: the kept part and a 206's
    // rest, or a 200's body alone (the server started over).
    std::vector<uint8_t> Complete(int status, const uint8_t* bytes, size_t count);
    void Discard();

private:
    std::string PartPath() const { return m_cachePath + ".partial"; }
    std::string TagPath() const { return m_cachePath + ".partial-tag"; }

    std::string m_cachePath;
};

}  // namespace update
