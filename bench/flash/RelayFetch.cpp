/*
 * Loopback test servers and byte-counting clients for the relay figures. BulkServer and
 * CopyingProxy each own a listening socket and a thread blocked in accept; their destructors shut
 * the listener down so accept fails and the thread returns, then join it. The fetch functions
 * count bytes on a Qt socket in a nested event loop until disconnect or timeout, returning
 * milliseconds or -1. OnClientThread runs such a fetch on a new QThread while the caller keeps
 * pumping events, and the CPU helpers read per-thread clocks and /proc.
 */
#include "RelayFetch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <memory>

#include "player/FlashPlayerScheme.h"

namespace relaybench {

// Upper middle of a sorted copy; 0 when empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

namespace {

// The copier's read size: 256 KiB.
constexpr size_t ProxyChunkBytes = 256 * 1024;

// A listening socket on an ephemeral loopback port.
int ListenOnLoopback(uint16_t& port) {
    // The port is left at 0, so the kernel picks a free one, which getsockname reads back; backlog
    // 8.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    listen(listener, 8);
    return listener;
}

int ConnectToLoopback(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

}  // namespace

// The payload is FetchBytes of 'r'. One client at a time: write everything, shut down the write
// half so the client sees end of stream, then read until the client closes, so the server never
// closes first with unread data in its buffer.
BulkServer::BulkServer() : m_bytes(FetchBytes, 'r') {
    m_listener = ListenOnLoopback(m_port);
    m_thread = std::thread([this] {
        for (;;) {
            const int client = accept(m_listener, nullptr, nullptr);
            // accept fails once the destructor shuts the listener, which ends the thread.
            if (client < 0) {
                return;
            }
            for (size_t sent = 0; sent < m_bytes.size();) {
                const ssize_t n = write(client, m_bytes.data() + sent, m_bytes.size() - sent);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<size_t>(n);
            }
            shutdown(client, SHUT_WR);
            char drain[256];
            while (read(client, drain, sizeof drain) > 0) {
            }
            close(client);
        }
    });
}

// Shut down first to wake the blocked accept, join, and only then close, so the thread never uses
// a closed descriptor.
BulkServer::~BulkServer() {
    shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    close(m_listener);
}

CopyingProxy::CopyingProxy(uint16_t target) {
    m_listener = ListenOnLoopback(m_port);
    m_thread = std::thread([this, target] {
        // Named so that ThreadCpuMs(CopyingProxyThreadName) finds this thread.
        pthread_setname_np(pthread_self(), CopyingProxyThreadName);
        std::vector<char> chunk(ProxyChunkBytes);
        for (;;) {
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            // One upstream connection per client, copied until upstream reaches end of stream; a
            // failed write ends only the inner loop.
            const int upstream = ConnectToLoopback(target);
            for (ssize_t n; (n = read(upstream, chunk.data(), chunk.size())) > 0;) {
                for (ssize_t sent = 0, w; sent < n; sent += w) {
                    if ((w = write(client, chunk.data() + sent, static_cast<size_t>(n - sent))) <=
                        0) {
                        break;
                    }
                }
            }
            close(upstream);
            close(client);
        }
    });
}

CopyingProxy::~CopyingProxy() {
    shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    close(m_listener);
}

// The calling thread's CPU clock, in ms.
double ThisThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Sums the first schedstat field, nanoseconds on CPU, of every task whose comm matches name;
// dividing by 1e6 gives ms.
double ThreadCpuMs(const QString& name) {
    double total = 0;
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        QFile schedstat("/proc/self/task/" + task + "/schedstat");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.toUtf8() &&
            schedstat.open(QIODevice::ReadOnly)) {
            total += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
        }
    }
    return total;
}

// result stays -1 if fetch never returns a value. The nested loop quits on finished, and wait then
// makes sure the thread has fully ended before result and cpuMs are read.
double OnClientThread(const std::function<double()>& fetch, double& cpuMs) {
    double result = -1;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        const double start = ThisThreadCpuMs();
        result = fetch();
        cpuMs += ThisThreadCpuMs() - start;
    }));
    // The calling thread keeps its events going meanwhile, as the window's thread does.
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    return result;
}

namespace {

// Runs the thread's event loop until the signal, sleeping while nothing happens.
template <typename Sender, typename Signal>
void RunUntil(Sender* sender, Signal signal) {
    // Quits on the signal or after FetchTimeoutMs. The timer's context is the loop, so it cannot
    // fire into a later loop.
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(FetchTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

// The time includes connecting. Any count other than FetchBytes, including a timeout, gives -1.
double PlainTcpFetchMs(uint16_t port) {
    QTcpSocket socket;
    qint64 received = 0;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll().size(); });
    QElapsedTimer timer;
    timer.start();
    socket.connectToHost(QHostAddress::LocalHost, port);
    RunUntil(&socket, &QTcpSocket::disconnected);
    return received == FetchBytes ? timer.nsecsElapsed() / 1e6 : -1;
}

double RelayFetchMs(const QString& address) {
    QWebSocket socket;
    qint64 received = 0;
    QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                     [&](const QByteArray& bytes) { received += bytes.size(); });
    QNetworkRequest request{QUrl(address)};
    // Sends the player page's origin, as the page itself would.
    request.setRawHeader("Origin", game::FlashPageOrigin);
    QElapsedTimer timer;
    timer.start();
    socket.open(request);
    RunUntil(&socket, &QWebSocket::disconnected);
    return received == FetchBytes ? timer.nsecsElapsed() / 1e6 : -1;
}

}  // namespace relaybench
