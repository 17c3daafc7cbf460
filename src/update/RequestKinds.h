#pragma once

namespace update {

// Request ids of LauncherApp::RequestHttp; the completion routing sends 6 to 8 to the self-update
// and the others to the update window.
constexpr int KindServerInfo = 1;
constexpr int KindHashKey = 2;
constexpr int KindDictionaryArchive = 3;
constexpr int KindGameMovie = 4;
constexpr int KindAsyncAddress = 5;
constexpr int KindVersionFile = 6;
constexpr int KindNewExecutable = 7;
constexpr int KindExecutableSignature = 8;

}  // namespace update
