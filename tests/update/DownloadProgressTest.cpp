/*
 * Checks how the update flow turns download byte counts into status text and progress bar
 * positions. RecordingHost stands in for the host and keeps the request kinds the flow asks for;
 * RecordingView keeps the last status text and a bar position that StepProgress moves by
 * update::ProgressStep. The first test calls the formatting helpers directly. The second drives an
 * UpdateFlow through a hash key answer, progress reports and a failed download, and reads the bar
 * after each.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/LauncherConfig.h"
#include "update/DownloadProgress.h"
#include "update/RequestKinds.h"
#include "update/UpdateFlow.h"
#include "update/UpdateWindowAlive.h"

namespace {

// Binary megabytes: 12897484 bytes divide to 12.3 and 47815066 to 45.6 in the status text.
constexpr int64_t Megabyte = 1024 * 1024;

class RecordingHost : public update::UpdateHost {
public:
    // Only the kind is kept, so the tests can compare which requests were made and in what order.
    void RequestHttp(int kind, const std::string&, const std::vector<std::string>&) override {
        requested.push_back(kind);
    }
    void SetCdnAddress(const std::string&) override {}
    void SetFlashVars(const std::string&) override {}
    void MarkReadyToPlay() override {}
    std::wstring CacheDir() const override { return L"/nonexistent/cache/"; }
    std::string CdnUrl() const override { return "http://127.0.0.1:1/cdn/"; }
    const settings::LauncherConfig& Config() const override { return config; }

    settings::LauncherConfig config;
    std::vector<int> requested;
};

class RecordingView : public update::UpdateView {
public:
    void SetStatusText(const std::wstring& text) override { status = text; }
    void StepProgress() override { position += update::ProgressStep; }
    void SetProgressPos(int value) override { position = value; }
    int ProgressPos() const override { return position; }
    void Repaint() override {}
    void ShowMessage(const std::string&) override {}
    void ScheduleWake(int) override {}
    void CloseWindow() override {}

    std::wstring status;
    int position = 0;
};

TEST(DownloadProgressTest, MegabytesOfTheRunningDownloadOrOfWhatArrivedSoFar) {
    EXPECT_EQ(update::DownloadStatus({12897484, 47815066}), L"正在下载游戏文件 12.3/45.6 MB");
    EXPECT_EQ(update::DownloadStatus({3 * Megabyte, 0}), L"正在下载游戏文件 3.0 MB");
    // The share is the step scaled by received over total: 1 of 4 MB of 250 is 62.5, cut to 62.
    // More than the total stops at the full 250, and an unknown total of 0 gives 0.
    EXPECT_EQ(update::ProgressIntoStep({Megabyte, 4 * Megabyte}, 250), 62);
    EXPECT_EQ(update::ProgressIntoStep({5 * Megabyte, 4 * Megabyte}, 250), 250);
    EXPECT_EQ(update::ProgressIntoStep({Megabyte, 0}, 250), 0);
}

// Both files stale: the bar moves with the movie's bytes within its step, and a completion takes
// the share back before it steps.
TEST(DownloadProgressTest, TheBarMovesWithinTheStepAndTheStatusShowsTheBytes) {
    update::SetUpdateWindowAlive(true);
    RecordingHost host;
    RecordingView view;
    update::UpdateFlow flow(host, view, [] { return uint64_t{100000}; });
    const std::string key = "1 2";
    flow.OnHttpResult(update::KindHashKey, true, reinterpret_cast<const uint8_t*>(key.data()),
                      key.size(), "http://127.0.0.1:1/cdn/hashkey.txt");
    // The key answer makes the flow fetch both stale files and moves the bar one step, to 250.
    ASSERT_EQ(host.requested,
              (std::vector<int>{update::KindDictionaryArchive, update::KindGameMovie}));
    EXPECT_EQ(view.position, 250);

    flow.OnDownloadProgress(update::KindGameMovie, {20 * Megabyte, 40 * Megabyte});
    EXPECT_EQ(view.position, 250 + 125);
    EXPECT_EQ(view.status, L"正在下载游戏文件 20.0/40.0 MB");
    // Each running download adds its own share (125 + 125), while the status adds their bytes: 20
    // + 1 of 40 + 2 MB.
    flow.OnDownloadProgress(update::KindDictionaryArchive, {Megabyte, 2 * Megabyte});
    EXPECT_EQ(view.position, 250 + 125 + 125);
    EXPECT_EQ(view.status, L"正在下载游戏文件 21.0/42.0 MB");
    flow.OnDownloadProgress(update::KindGameMovie, {30 * Megabyte, 40 * Megabyte});
    // 30 of 40 MB of 250 is 187.5, cut to 187.
    EXPECT_EQ(view.position, 250 + 187 + 125);

    // The dictionary archive fails (not a ZIP): its step is the completion's alone.
    const std::string notZip = "not a zip";
    flow.OnHttpResult(update::KindDictionaryArchive, true,
                      reinterpret_cast<const uint8_t*>(notZip.data()), notZip.size(), "a");
    // The 312 of shares go and one step is added, so the bar reads 250 + 250.
    EXPECT_EQ(view.position, 500);
    // A report of a download no longer running changes nothing.
    flow.OnDownloadProgress(update::KindDictionaryArchive, {2 * Megabyte, 2 * Megabyte});
    EXPECT_EQ(view.position, 500);
    flow.OnDownloadProgress(update::KindGameMovie, {40 * Megabyte, 40 * Megabyte});
    // The movie's full share of 250 now sits on the stepped 500.
    EXPECT_EQ(view.position, 750);
    update::SetUpdateWindowAlive(false);
}

}  // namespace
