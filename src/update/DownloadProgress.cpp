/*
 * Turns the byte counts of a running download into its status text and a position within a
 * progress step.
 */
#include "update/DownloadProgress.h"

#include <algorithm>
#include <cwchar>

namespace update {

namespace {

constexpr double BytesPerMegabyte = 1024.0 * 1024.0;
constexpr size_t StatusCapacity = 64;

}  // namespace

std::wstring DownloadStatus(const DownloadBytes& bytes) {
    wchar_t text[StatusCapacity];
    const double received = static_cast<double>(bytes.received) / BytesPerMegabyte;
    if (bytes.total > 0) {
        std::swprintf(text, StatusCapacity, L"正在下载游戏文件 %.1f/%.1f MB", received,
                      static_cast<double>(bytes.total) / BytesPerMegabyte);
    } else {
        std::swprintf(text, StatusCapacity, L"正在下载游戏文件 %.1f MB", received);
    }
    return text;
}

int ProgressIntoStep(const DownloadBytes& bytes, int stepSize) {
    if (bytes.total <= 0 || bytes.received <= 0) {
        return 0;
    }
    // Received is capped at total so the result stays within stepSize; for example 30 of 120 bytes
    // with stepSize 40 gives 30 * 40 / 120 = 10.
    const int64_t received = std::min(bytes.received, bytes.total);
    return static_cast<int>(received * stepSize / bytes.total);
}

}  // namespace update
