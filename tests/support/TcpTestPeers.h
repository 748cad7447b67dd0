#pragma once
// Misbehaving TCP peers for the session tests: a raw client that writes whatever bytes a test
// gives it, and a proxy that forwards between a caller and a listener and cuts the connections
// on request or after a number of bytes.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tcptest {

// A socket listening on a free loopback port (put into `port`), and one connected to a
// loopback port (-1 when nobody listens).
int ListenLoopback(int& port);
int ConnectLoopback(int port);

// A blocking loopback client.
class RawClient {
public:
    RawClient() = default;
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connect(int port);
    bool Write(const std::string& bytes);
    // What arrives within `timeoutMs` (up to `count` bytes); stops early once `count` came.
    std::string Read(size_t count, unsigned timeoutMs);
    // True when the peer closed the connection within `timeoutMs`.
    bool WaitClosed(unsigned timeoutMs);
    void Close();

private:
    int m_fd = -1;
};

// Forwards every connection made to Port() on to the target port.
class CuttingProxy {
public:
    explicit CuttingProxy(int targetPort);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    int Port() const { return m_port; }
    // Cuts every connection once this many bytes have gone through it (either way); 0 never.
    void CutEvery(size_t bytes) { m_cutEvery.store(bytes); }
    // Cuts the connections open now.
    void CutNow() { m_cutNow.store(true); }
    int Cuts() const { return m_cuts.load(); }

private:
    void Run();

    int m_listenFd = -1;
    int m_port = 0;
    int m_targetPort = 0;
    std::atomic<size_t> m_cutEvery{0};
    std::atomic<bool> m_cutNow{false};
    std::atomic<int> m_cuts{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace tcptest
