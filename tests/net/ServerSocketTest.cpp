/*
 * Runs a loopback server whose connections echo what they receive, and checks its behaviour from
 * real TCP peers. The fixture's factory creates an EchoClient for each accepted socket. Each
 * EchoClient reports into a Probe that it shares with the test thread. The tests cover serving and
 * Stop, the order of connections accepted before the data thread starts, and notification on close
 * or reset. They also check resuming sends after a full socket buffer, streaming a file tail, idle
 * hooks against a fake tick source, and recovery from a busy port.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SocketTestSupport.h"
#include "TestServer.h"
#include "net/CustomServerClientSocket.h"
#include "testing/LogRecorder.h"
#include "testing/LoopbackListener.h"

using hoplib::inet::socket::CCustomServerClientSocket;
using hoplib::inet::socket::CRecvBuffer;
using nettest::TestPeer;
using nettest::TestServer;
using nettest::WaitUntil;

namespace {

// Large enough to fill the small receive buffer a peer sets, so that sends come up short.
constexpr size_t BigPacketBytes = 4 * 1024 * 1024;

// Deterministic bytes for comparing large replies. The i / 251 term shifts the pattern so it does
// not repeat every 256 bytes, and a misplaced block shows as a mismatch.
std::string Pattern(size_t bytes) {
    std::string text(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) {
        text[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return text;
}

// True when one of this process's descriptors refers to path (also after its removal).
bool ProcessHoldsOpen(const std::string& path) {
    // Each entry is a symlink to the opened file. The prefix match still hits when Linux appends "
    // (deleted)" to the target of a removed file.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(path, 0) == 0) {
            return true;
        }
    }
    return false;
}

// What the connections saw, shared with the test thread.
struct Probe {
    std::atomic<int> disconnected{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> idle{0};
    std::atomic<int> errors{0};
    std::atomic<int> shortSends{0};
    std::mutex lock;
    // Guarded by lock, because the data thread appends while the test thread reads.
    std::vector<std::string> processed;
};

// Echoes what arrives; "big" is answered with a 4 MiB packet followed by "tail".
class EchoClient : public CCustomServerClientSocket {
public:
    explicit EchoClient(std::shared_ptr<Probe> probe) : m_probe(std::move(probe)) {}
    // Counts destruction, so tests can tell that the server removed the connection.
    ~EchoClient() override { ++m_probe->destroyed; }

    void OnDisconnected() override { ++m_probe->disconnected; }
    void OnIdleTimeout() override { ++m_probe->idle; }
    void OnError(int /*errorCode*/) override { ++m_probe->errors; }

    int Send(const void* data, int size, int flags) override {
        int sent = CCustomServerClientSocket::Send(data, size, flags);
        // A return of -2, or fewer bytes than asked, counts as a short send.
        // SendContinuesAtTheExactByteAfterAFullSocketBuffer waits for one.
        if (sent == -2 || (sent >= 0 && sent < size)) {
            ++m_probe->shortSends;
        }
        return sent;
    }

    void ProcessRecvData(CRecvBuffer& buffer) override {
        // All unconsumed bytes are taken as one message, so each test sends one message and waits
        // for its reply before sending the next.
        if (buffer.UnconsumedLength() > 0) {
            std::string text(reinterpret_cast<const char*>(buffer.Unconsumed()),
                             buffer.UnconsumedLength());
            {
                std::lock_guard guard(m_probe->lock);
                m_probe->processed.push_back(text);
            }
            if (text == "big") {
                QueueText(Pattern(BigPacketBytes));
                QueueText("tail");
            } else if (text == "file") {
                QueueFileTail();
                QueueText("tail");
            } else {
                QueueText(text);
            }
        }
        // Consuming everything keeps the next read from seeing these bytes again.
        buffer.ConsumeAll();
        HandOverBuffers();
    }

    // The file that "file" is answered from: "head", then its bytes from FileOffset on.
    static constexpr int64_t FileOffset = 10;
    // Copied from the fixture when the connection is created.
    std::string filePath;

private:
    void QueueFileTail() {
        auto* packet = AllocPacket();
        packet->Append("head", 4);
        int file = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
        // The length stops at the end of the BigPacketBytes-long file. With an offset of 10, 4 MiB
        // minus 10 bytes follow "head".
        packet->AttachFileTail(std::make_shared<hoplib::UniqueFd>(file), FileOffset,
                               static_cast<int64_t>(BigPacketBytes) - FileOffset);
        QueuePacket(packet);
    }

    void QueueText(const std::string& text) {
        auto* packet = AllocPacket();
        packet->Append(text.data(), text.size());
        QueuePacket(packet);
    }

    std::shared_ptr<Probe> m_probe;
};

// The factory reads filePath when each connection is created, not when the server is built. A test
// can therefore set filePath after construction, as long as it does so before a peer connects.
class ServerSocketTest : public ::testing::Test {
protected:
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
    TestServer server{[this] {
        auto* client = new EchoClient(probe);
        client->filePath = filePath;
        return client;
    }};
    std::string filePath;
};

}  // namespace

TEST_F(ServerSocketTest, ServesConnectionsAndStopClosesThem) {
    testsupport::LogRecorder log;
    int port = server.StartOnLoopback();
    ASSERT_NE(port, 0);
    // A second Start after StartOnLoopback is still expected to report success.
    EXPECT_TRUE(server.Start());
    ASSERT_TRUE(server.StartDataThread());
    TestPeer peer(port);
    ASSERT_TRUE(peer.IsConnected());
    peer.Send("hello");
    EXPECT_EQ(peer.ReadExactly(5), "hello");
    // Waits for the log line written when a connection is accepted.
    EXPECT_TRUE(log.WaitFor(L"接入新连接"));

    server.Stop();
    EXPECT_TRUE(server.IsStopped());
    EXPECT_TRUE(peer.WaitForClose());
    // Stop destroys the one connection.
    EXPECT_EQ(probe->destroyed.load(), 1);
}

TEST_F(ServerSocketTest, ConnectionsAcceptedBeforeTheDataThreadAreServedNewestFirst) {
    int port = server.StartOnLoopback();
    ASSERT_NE(port, 0);
    TestPeer first(port);
    first.Send("first");
    // Waiting for each accept before the next connect fixes the accept order. That is what makes
    // the newest-first check below meaningful.
    ASSERT_TRUE(WaitUntil([&] { return server.acceptedCount.load() == 1; }));
    TestPeer second(port);
    second.Send("second");
    ASSERT_TRUE(WaitUntil([&] { return server.acceptedCount.load() == 2; }));

    ASSERT_TRUE(server.StartDataThread());
    EXPECT_EQ(first.ReadExactly(5), "first");
    EXPECT_EQ(second.ReadExactly(6), "second");
    std::lock_guard guard(probe->lock);
    // Both connections were accepted before the data thread existed, and the later one is
    // processed first.
    EXPECT_EQ(probe->processed, (std::vector<std::string>{"second", "first"}));
}

TEST_F(ServerSocketTest, PeerCloseOrResetNotifiesOnceAndRemovesTheConnection) {
    int port = server.StartOnLoopback();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(server.StartDataThread());
    struct Case {
        bool reset;
        int errors;
    };
    int closed = 0;
    // An orderly close must report no error and a reset exactly one. Both must disconnect once and
    // destroy the connection.
    for (Case c : {Case{false, 0}, Case{true, 1}}) {
        // Reset for each case, because errors counts across connections.
        probe->errors = 0;
        TestPeer peer(port);
        peer.Send("x");
        ASSERT_EQ(peer.ReadExactly(1), "x");
        if (c.reset) {
            peer.Reset();
        } else {
            peer.Close();
        }
        ++closed;
        // closed is cumulative, so the second case waits for two destroyed connections.
        ASSERT_TRUE(WaitUntil([&] { return probe->destroyed.load() == closed; })) << c.reset;
        EXPECT_EQ(probe->disconnected.load(), closed) << c.reset;
        EXPECT_EQ(probe->errors.load(), c.errors) << c.reset;
    }
}

TEST_F(ServerSocketTest, SendContinuesAtTheExactByteAfterAFullSocketBuffer) {
    int port = server.StartOnLoopback();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(server.StartDataThread());
    TestPeer peer(port, 4096);
    peer.Send("big");
    // The peer reads nothing until a short send has happened. The resumed send must then continue
    // at the exact byte where it stopped.
    ASSERT_TRUE(WaitUntil([&] { return probe->shortSends.load() > 0; }));
    std::string received = peer.ReadExactly(BigPacketBytes + 4);
    ASSERT_EQ(received.size(), BigPacketBytes + 4);
    EXPECT_TRUE(received.compare(0, BigPacketBytes, Pattern(BigPacketBytes)) == 0);
    EXPECT_EQ(received.substr(BigPacketBytes), "tail");
}

TEST_F(ServerSocketTest, FileTailFollowsItsPacketAcrossPartialSendsAndClosesItsFile) {
    char pattern[] = "/tmp/file-tail-XXXXXX";
    int file = ::mkstemp(pattern);
    ASSERT_GE(file, 0);
    filePath = pattern;
    const std::string content = Pattern(BigPacketBytes);
    ASSERT_EQ(::write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(file);
    int port = server.StartOnLoopback();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(server.StartDataThread());

    TestPeer peer(port, 4096);
    peer.Send("file");
    // 4 bytes of "head" + (4 MiB - 10) file bytes + 4 bytes of "tail".
    size_t expected = 4 + BigPacketBytes - EchoClient::FileOffset + 4;
    std::string received = peer.ReadExactly(expected);
    ::unlink(pattern);
    ASSERT_EQ(received.size(), expected);
    EXPECT_EQ(received.substr(0, 4), "head");
    EXPECT_TRUE(received.compare(4, BigPacketBytes - EchoClient::FileOffset, content,
                                 EchoClient::FileOffset) == 0);
    EXPECT_EQ(received.substr(expected - 4), "tail");
    // Once sent, the packet gives its descriptor back.
    EXPECT_TRUE(WaitUntil([&] { return !ProcessHoldsOpen(filePath); }));
}

TEST_F(ServerSocketTest, IdleConnectionTriggersTheHookEveryCycleAndStaysOpen) {
    std::atomic<uint64_t> now{1000};
    // The server reads time only from now. The connection is accepted at 1000, and the idle hook's
    // timing is set by moving now.
    server.SetTickSource([&now] { return now.load(); });
    int port = server.StartOnLoopback();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(server.StartDataThread());
    TestPeer peer(port);
    ASSERT_TRUE(WaitUntil([&] { return server.acceptedCount.load() == 1; }));

    // Elapsed time is one below IdleTimeoutMs, so three full cycles must pass with no idle call.
    now = 1000 + CCustomServerClientSocket::IdleTimeoutMs - 1;
    int cycles = server.cycleCount.load();
    ASSERT_TRUE(WaitUntil([&] { return server.cycleCount.load() >= cycles + 3; }));
    EXPECT_EQ(probe->idle.load(), 0);

    now = 1000 + CCustomServerClientSocket::IdleTimeoutMs;
    // At exactly IdleTimeoutMs the hook fires. Two calls show it repeats on later cycles, and the
    // echo afterwards shows the connection stayed open.
    ASSERT_TRUE(WaitUntil([&] { return probe->idle.load() >= 2; }));
    peer.Send("x");
    EXPECT_EQ(peer.ReadExactly(1), "x");
}

TEST_F(ServerSocketTest, BusyPortFailsAtBindAndStopAllowsTheNextPort) {
    testsupport::LogRecorder log;
    testsupport::LoopbackListener busy;
    server.SetServiceName(L"FileSrv");
    server.SetListenHost(L"localhost");
    server.SetPort(busy.Port());
    EXPECT_FALSE(server.Start());
    // The failure log names the service, host and port that could not be bound.
    EXPECT_TRUE(log.Contains(L"绑定FileSrv服务器套接字到localhost:" + std::to_wstring(busy.Port()) +
                             L"失败"));
    // Stop after a failed Start is what lets the next Start try another port.
    server.Stop();
    EXPECT_TRUE(server.IsStopped());

    int bound = 0;
    // Tries up to 49 ports after the busy one and stops at the first that binds.
    for (int port = busy.Port() + 1; port < busy.Port() + 50 && bound == 0; ++port) {
        server.SetPort(port);
        if (server.Start()) {
            bound = port;
        } else {
            server.Stop();
        }
    }
    ASSERT_NE(bound, 0);
    EXPECT_EQ(server.BoundPort(), bound);
    ASSERT_TRUE(server.StartDataThread());
    TestPeer peer(bound);
    peer.Send("ok");
    EXPECT_EQ(peer.ReadExactly(2), "ok");
}
