/*
 * Builds the two status texts for storing a download: one with the retry number after a hash
 * mismatch, and one with the path and the system's message for an error number.
 */
#include "update/StoreFailureText.h"

#include <system_error>

#include "support/Utf8.h"

namespace update {

std::wstring HashMismatchStatus(int retry) {
    return L"游戏文件校验失败，正在重试……（第" + std::to_wstring(retry) + L"次）";
}

std::wstring WriteFailureStatus(const std::wstring& path, int error) {
    const std::string reason = std::generic_category().message(error);
    return L"无法写入游戏文件：" + path + L"（" + hoplib::string::Utf8ToWide(reason) + L"）";
}

}  // namespace update
