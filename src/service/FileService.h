#pragma once

#include <cstdint>

namespace service {

class CSessionServer;

// The process-wide facade of the local resource server and its file helpers. Operations that need
// the server do nothing (0 or false) while there is none.
class CFileService {
public:
    static constexpr int PortAttempts = 200;

    // Creates the server when there is none and binds it on "localhost" at the first free port
    // from firstPort on (200 tried). The port bound (as passed: 0 for a system-chosen port), or
    // -2 when every attempt failed.
    static int StartServer(int firstPort);
    // Starts serving the connections; accepted ones wait until then.
    static bool StartProcessing();
    static bool LoadHashDictionary(const wchar_t* path);
    static void SetLocalAddress(const wchar_t* path);
    static void SetResourceAddress(const char* address);
    // Replaces the file with the bytes (WriteWholeFileReplacing); false when any step failed.
    static bool WriteWholeFile(const wchar_t* path, const void* bytes, int64_t size);
    static int32_t FileHash(const wchar_t* path, const void* buffer = nullptr, int64_t size = 0,
                            bool scrambled = false);
    static void SetHashedSuffixes(const wchar_t* list);
    static int DecryptGameMovie(const unsigned char* source, int size, const char* key,
                                unsigned char* destination);
    // Stops and deletes the server, frees the suffix list and the dictionary.
    static void Shutdown();

    // The port the server listens on (the system's choice after port 0), or 0.
    static int ListeningPort();
    static CSessionServer* Server();
};

}  // namespace service
