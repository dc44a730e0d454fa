// A TCP proxy on 127.0.0.1 between a client under test and its server, whose link can
// be made dead, slow or cut at any moment, for tests of waits on a server.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace normodoc::testing {

// Listens on 127.0.0.1 at an ephemeral port and forwards every accepted connection to
// the target, in a thread of its own. Every method may be called from any thread; a
// change of behaviour applies to open connections and new ones alike and is in force
// when the call returns. When one side closes, the other side gets the FIN once what
// was read before it has been forwarded (a reset counts as a close); a failed write
// closes both sides.
class FaultProxy {
  public:
    // `host`: an IPv4 literal. Throws std::invalid_argument for another host and
    // std::system_error when the listening socket cannot be made.
    FaultProxy(const std::string& host, std::uint16_t port);
    // Stops the thread and closes every connection.
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    std::uint16_t port() const { return port_; }
    // Connections taken from the listening socket so far.
    int accepted() const { return accepted_.load(); }

    // Forwards both ways, including anything held by stall() or delay().
    void pass();
    // A dead link: connections are still accepted and connected upstream, but nothing
    // is forwarded either way, no FIN and no RST; up to 1 MiB a direction is read and
    // held. pass() then delivers it, and the connections carry on.
    void stall();
    // A slow link: every chunk read is forwarded `delay` after it was read, in order.
    void delay(std::chrono::milliseconds delay);
    // A server that goes silent once it has let the client in: a connection passes
    // until the server's chunk holding PostgreSQL's AuthenticationOk (plain TCP only;
    // the server sends the session's parameters and ReadyForQuery with it), and from
    // then on stalls as stall() does. pass() delivers what was held.
    void stallAfterLogIn();
    // The next chunk from the server, on whichever connection, is forwarded in part
    // (half of it, at least one byte), then both sides of that connection are closed
    // and the proxy passes again. A log-in is answered in chunks too: to cut a query's
    // answer, call this once the connection is up.
    void closeMidAnswer();
    // Closes every open connection, both sides, now.
    void closeAll();

  private:
    enum class Mode { Pass, Stall, Delay, Cut, StallAfterLogIn };
    struct Commands {
        Mode mode = Mode::Pass;
        std::chrono::milliseconds delay{0};
        bool closeAll = false;
        bool stop = false;
        std::uint64_t requested = 0;
        std::uint64_t applied = 0;
    };
    class Loop;

    // Changes the commands and waits until the proxy thread has taken them.
    template <typename Change>
    void command(Change change);
    void wake();

    std::uint32_t targetAddress_ = 0;  // network byte order
    std::uint16_t targetPort_ = 0;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::condition_variable taken_;
    Commands commands_;
    std::thread thread_;
};

}  // namespace normodoc::testing
