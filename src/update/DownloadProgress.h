#pragma once

#include <cstdint>
#include <string>

namespace update {

// Bytes of one running download; total is 0 while the server gave no length.
struct DownloadBytes {
    int64_t received = 0;
    int64_t total = 0;
};

// "正在下载游戏文件 12.3/45.6 MB" (1 MB = 2^20 bytes), or "正在下载游戏文件 12.3 MB" without a
// total.
std::wstring DownloadStatus(const DownloadBytes& bytes);

// How far into its step of stepSize a download is: 0 to stepSize, 0 without a total.
int ProgressIntoStep(const DownloadBytes& bytes, int stepSize);

}  // namespace update
