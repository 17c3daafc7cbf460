#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/CustomZRServerClientSocket.h"
#include "service/SessionHost.h"

namespace http {
class CCurlHttpResponse;
}

namespace service {

// One game client connection: sets its addresses (command 1) and asks for resource files by
// relative name (command 2), answered from the cache or fetched from the content server.
class CSessionClient : public CCustomZRServerClientSocket {
public:
    static constexpr uint64_t TrimIntervalMs = 60000;
    // A connection that has not sent its client tag this long after it was accepted is closed:
    // silent peers would otherwise hold places among the server's open connections.
    static constexpr uint64_t ClientTagDeadlineMs = 10000;
    // Receive capacities of the command fields, terminator included.
    static constexpr int AddressCapacity = 256;
    static constexpr int TagCapacity = 128;
    static constexpr int NameCapacity = 128;
    // Longest address or local name, in UTF-16 units with the terminator.
    static constexpr size_t MaxTextUnits = 128;

    CSessionClient(SessionHost& host, int id);

    int Id() const { return m_id; }
    uint64_t DisconnectTick() const { return m_disconnectTick; }
    const std::wstring& LocalAddress() const { return m_localAddress; }
    const std::string& ResourceAddress() const { return m_resourceAddress; }
    // Each gets the closing separator ('/' for both) unless empty.
    void SetLocalAddress(const std::wstring& address);
    void SetResourceAddress(std::string_view address);

    void OnDisconnected() override;
    void OnPeriodic() override;
    void DispatchCommand(uint8_t command, CPacketReader& reader) override;
    bool CheckClientTag(const uint8_t* tag) override;
    void OnHandshake() override;

private:
    struct FileRequest {
        int32_t word1 = 0;
        int32_t word2 = 0;
        int32_t word3 = 0;
        std::string tag;
        std::string name;
    };

    void SetAddresses(CPacketReader& reader);
    void GetFile(CPacketReader& reader);
    bool ReplyFromCache(const FileRequest& request, const std::wstring& localName,
                        const std::wstring& path);
    void Fetch(const FileRequest& request, const std::wstring& localName, const std::wstring& path);
    // Status 1 with the address that cannot be or was not fetched.
    void ReplyFailed(const FileRequest& request, int32_t size, std::string_view address);
    // The answer to a fetch this connection asked for.
    void ReplyFetched(const FileRequest& request, const http::CCurlHttpResponse& response);

    SessionHost& m_host;
    int m_id;
    uint64_t m_disconnectTick = 0;
    uint64_t m_nextTrimTick = 0;
    std::wstring m_localAddress;
    std::string m_resourceAddress;
};

}  // namespace service
