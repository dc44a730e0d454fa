/*
 * Forwards TCP connections from a port on the loopback interface to one IPv4 target and, on
 * request, holds, delays or cuts the traffic. One thread runs a poll loop that accepts clients,
 * reads each side into timestamped chunks and writes every chunk to the other side once the
 * current mode lets it go. The public calls run on the caller's thread: they change a command
 * record under a mutex, give the change a number, wake the loop through an eventfd and wait until
 * that number is applied. A mode is therefore in force when its call returns. Sockets and queues
 * need no lock, because the loop thread alone touches them.
 */
#include "support/fault_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <deque>
#include <list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace normodoc::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes held for one direction before the proxy stops reading it.
constexpr std::size_t kHoldLimit = std::size_t{1} << 20;
constexpr std::size_t kReadSize = 64 * 1024;
// PostgreSQL's AuthenticationOk: 'R', length 8, request 0.
constexpr char kAuthenticationOk[] = {'R', 0, 0, 0, 8, 0, 0, 0, 0};

// What one read returned, or the end of its side, waiting to be forwarded.
struct Chunk {
    std::vector<char> bytes;
    // Bytes of this chunk already written; a partial send resumes from here.
    std::size_t sent = 0;
    Clock::time_point readAt;
    bool end = false;
    bool afterLogIn = false;  // read once the server had let the client in
};

// One way through a connection.
struct Direction {
    std::deque<Chunk> queue;
    // A partly sent chunk counts in full until its last byte is out.
    std::size_t held = 0;   // bytes in `queue`
    bool ended = false;     // the source's end has been read
    bool finished = false;  // ... and passed on as a FIN
};

struct Connection {
    int client = -1;
    int server = -1;
    bool connecting = true;
    bool cutting = false;  // closes both sides once the cut part is written
    bool closed = false;
    bool loggedIn = false;   // AuthenticationOk has been read from the server
    std::string serverTail;  // the server's last bytes, for a message split across reads
    Direction up;            // client to server
    Direction down;          // server to client
};

// Without this, Nagle's algorithm could hold back small writes and add waits that the current mode
// did not ask for.
void setNoDelay(int fd) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void closeSocket(int& fd) {
    if (fd < 0) return;
    // Unread input would turn the close into an RST, which may cost the peer what it
    // has received and not read yet: read it away first, so that the peer sees a FIN.
    char sink[4096];
    // The bound of 256 reads of 4096 bytes, 1 MiB in all, keeps a peer that goes on sending from
    // holding the proxy thread here.
    for (int i = 0; i < 256 && recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    close(fd);
    fd = -1;
}

}  // namespace

// The proxy thread: all sockets and queues belong to it alone.
class FaultProxy::Loop {
  public:
    explicit Loop(FaultProxy& proxy) : proxy_(proxy) {}
    // Runs however run() ends, a failing poll included, so the peers see their connections closed
    // and not merely silent.
    ~Loop() { closeAll(); }

    // Each pass rebuilds the poll set from the state of the connections, sleeps until an event, a
    // command or the next due chunk, then takes commands before it serves sockets.
    void run() {
        std::vector<pollfd> fds;
        struct Entry {
            Connection* connection;
            int client, server;  // indexes into `fds`, or -1
        };
        std::vector<Entry> entries;
        for (;;) {
            // The wake descriptor and the listener keep indexes 0 and 1; the code below relies on
            // it for new clients.
            fds.assign({{proxy_.wakeFd_, POLLIN, 0}, {proxy_.listenFd_, POLLIN, 0}});
            entries.clear();
            const Clock::time_point now = Clock::now();
            Clock::time_point wakeAt = Clock::time_point::max();
            for (Connection& c : connections_) {
                short clientEvents = 0;
                short serverEvents = 0;
                if (reading(c, c.up)) clientEvents |= POLLIN;
                if (c.connecting) {
                    // A non-blocking connect reports its outcome as writability. Until then the
                    // client is already read, and its bytes wait in `up`.
                    serverEvents |= POLLOUT;
                } else {
                    if (reading(c, c.down)) serverEvents |= POLLIN;
                    if (writing(c.up, now, wakeAt)) serverEvents |= POLLOUT;
                }
                if (writing(c.down, now, wakeAt)) clientEvents |= POLLOUT;
                // A socket with nothing wanted stays out: its hang-up would wake every poll.
                Entry e{&c, -1, -1};
                if (clientEvents != 0) {
                    e.client = static_cast<int>(fds.size());
                    fds.push_back({c.client, clientEvents, 0});
                }
                if (serverEvents != 0) {
                    e.server = static_cast<int>(fds.size());
                    fds.push_back({c.server, serverEvents, 0});
                }
                entries.push_back(e);
            }
            int timeout = -1;
            if (wakeAt != Clock::time_point::max()) {
                // Rounded up so that poll does not return before the chunk is due: 1.2 ms left
                // becomes 2 ms. Rounding down would end in a run of zero timeouts, a busy loop
                // until the due time.
                const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count();
                timeout = static_cast<int>(std::clamp<decltype(ms)>(ms, 0, INT_MAX));
            }
            // After a signal the pass goes on with every `revents` still 0, as it was set above.
            if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;

            bool closedAll = false;
            if (!takeCommands(closedAll)) return;
            // `entries` now points to destroyed connections, so it must not be walked.
            if (closedAll) continue;  // the events were for closed sockets
            if (fds[1].revents != 0) acceptAll();
            // Connections without events are served too: a delayed chunk may have come due, or a
            // new mode may have released what was held.
            for (const Entry& e : entries) {
                serve(*e.connection, e.client < 0 ? 0 : fds[e.client].revents,
                      e.server < 0 ? 0 : fds[e.server].revents);
            }
            // Closed connections are removed only after the loop above, since `entries` holds
            // pointers to them.
            connections_.remove_if([](const Connection& c) { return c.closed; });
        }
    }

  private:
    // False once the proxy is to stop.
    bool takeCommands(bool& closedAll) {
        std::uint64_t count;
        // Resets the eventfd, which would otherwise keep poll awake. The descriptor is
        // non-blocking, so with no wake pending the read just fails.
        [[maybe_unused]] const ssize_t n = read(proxy_.wakeFd_, &count, sizeof count);
        bool stop = false;
        {
            std::lock_guard lock(proxy_.mutex_);
            Commands& commands = proxy_.commands_;
            if (commands.requested == generation_) return true;
            generation_ = commands.requested;
            mode_ = commands.mode;
            delay_ = commands.delay;
            stop = commands.stop;
            if (commands.closeAll) {
                // Closing happens once per request, whereas the mode stays in the record and is
                // copied again with each later command.
                commands.closeAll = false;
                closeAll();
                closedAll = true;
            }
            // Set after the change has taken effect, since waiting callers return on it. If
            // commands 2 and 3 arrive together, applying 3 releases both callers.
            commands.applied = generation_;
        }
        proxy_.taken_.notify_all();
        return !stop;
    }

    void closeAll() {
        for (Connection& c : connections_) finish(c);
        connections_.clear();
    }

    void acceptAll() {
        for (;;) {
            int client = accept4(proxy_.listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            // Counted before the server side is tried, so a client that is dropped below counts as
            // well.
            ++proxy_.accepted_;
            int server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (server < 0) {
                closeSocket(client);
                continue;
            }
            setNoDelay(client);
            setNoDelay(server);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            // Already in network byte order from inet_pton, unlike the port.
            to.sin_addr.s_addr = proxy_.targetAddress_;
            to.sin_port = htons(proxy_.targetPort_);
            const int r = connect(server, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            if (r < 0 && errno != EINPROGRESS) {
                closeSocket(client);
                close(server);
                continue;
            }
            Connection& c = connections_.emplace_back();
            c.client = client;
            c.server = server;
            c.connecting = r != 0;
        }
    }

    // Decides both whether poll asks for input and whether serve() reads it. At the limit the
    // proxy stops reading, and TCP flow control then holds the sender back.
    bool reading(const Connection& c, const Direction& d) const {
        return !c.cutting && !d.ended && d.held < kHoldLimit;
    }

    // When the head of `d` may be written under the current mode.
    Clock::time_point dueAt(const Direction& d) const {
        // The earliest time point means at once, the latest means not under this mode. The queue
        // must not be empty, as two modes look at its head.
        switch (mode_) {
            case Mode::Stall:
                return Clock::time_point::max();
            case Mode::StallAfterLogIn:
                // The read that completed AuthenticationOk was marked before the message was
                // noticed, so it still passes with everything that came in the same read.
                if (d.queue.front().afterLogIn) return Clock::time_point::max();
                break;
            case Mode::Delay:
                // Counted from each chunk's own arrival, so the delay adds latency without adding
                // up: with 50 ms, chunks read at 100 and 110 ms leave at 150 and 160 ms.
                return d.queue.front().readAt + delay_;
            case Mode::Pass:
            case Mode::Cut:
                break;
        }
        return Clock::time_point::min();
    }

    // Whether `d` has something to write now; otherwise moves `wakeAt` to when it will.
    bool writing(const Direction& d, Clock::time_point now, Clock::time_point& wakeAt) const {
        if (d.queue.empty()) return false;
        const Clock::time_point due = dueAt(d);
        if (due <= now) return true;
        // A chunk held by a stall is due at the latest time point, which leaves `wakeAt` alone: no
        // timer runs for it.
        wakeAt = std::min(wakeAt, due);
        return false;
    }

    void serve(Connection& c, short clientEvents, short serverEvents) {
        // poll reports errors and hang-ups unasked; reading is what turns them into the end of
        // that side.
        constexpr short kReady = POLLIN | POLLERR | POLLHUP;
        if (c.connecting) {
            if ((serverEvents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
                int error = 0;
                socklen_t size = sizeof error;
                // Writability alone does not mean success: a refused connection shows up here, and
                // the client is then closed.
                if (getsockopt(c.server, SOL_SOCKET, SO_ERROR, &error, &size) < 0 || error != 0) {
                    finish(c);
                    return;
                }
                c.connecting = false;
            }
            serverEvents = 0;
        }
        if ((clientEvents & kReady) != 0 && reading(c, c.up)) readFrom(c, c.client, c.up);
        if ((serverEvents & kReady) != 0 && reading(c, c.down)) readFrom(c, c.server, c.down);
        if (!c.connecting && !flush(c, c.up, c.server)) return;
        if (!flush(c, c.down, c.client)) return;
        // One finished direction is not enough, because the other may still carry data after a
        // half-close.
        if (c.up.finished && c.down.finished) finish(c);
    }

    void readFrom(Connection& c, int fd, Direction& d) {
        while (!d.ended && d.held < kHoldLimit) {
            // The second bound keeps `held` within the limit: with 1,000,000 bytes held, at most
            // 48,576 more are read.
            const ssize_t n = recv(fd, buffer_, std::min(kReadSize, kHoldLimit - d.held), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            Chunk& chunk = d.queue.emplace_back();
            chunk.readAt = Clock::now();
            chunk.afterLogIn = c.loggedIn;
            if (n <= 0) {  // the end of this side, or its reset
                // Queued behind the data, so the end is subject to the same mode and cannot
                // overtake bytes still held. A reset is passed on as an ordinary end.
                chunk.end = true;
                d.ended = true;
                return;
            }
            chunk.bytes.assign(buffer_, buffer_ + n);
            d.held += static_cast<std::size_t>(n);
            if (&d == &c.down && !c.loggedIn) noticeLogIn(c, chunk.bytes);
        }
    }

    // Whether the server's bytes so far hold AuthenticationOk.
    static void noticeLogIn(Connection& c, const std::vector<char>& bytes) {
        c.serverTail.append(bytes.begin(), bytes.end());
        // The length is given explicitly because the pattern contains zero bytes.
        const std::string_view pattern(kAuthenticationOk, sizeof kAuthenticationOk);
        c.loggedIn = c.serverTail.find(pattern) != std::string::npos;
        if (c.serverTail.size() >= pattern.size()) {
            // Keeps the last 8 bytes, one short of the 9-byte pattern: enough to join a message
            // split across reads, with no growth however much the server sends.
            c.serverTail.erase(0, c.serverTail.size() - (pattern.size() - 1));
        }
    }

    // Writes what is due; false when the connection was closed.
    bool flush(Connection& c, Direction& d, int to) {
        // Checked anew for each chunk, since each has its own due time and cut() changes the mode.
        while (!d.queue.empty() && dueAt(d) <= Clock::now()) {
            Chunk& chunk = d.queue.front();
            if (chunk.end) {
                shutdown(to, SHUT_WR);
                d.queue.pop_front();
                d.finished = true;
                return true;
            }
            // `chunk` stays valid: cut() shortens the head in place and erases only the chunks
            // behind it.
            if (&d == &c.down && mode_ == Mode::Cut && !c.cutting) cut(c);
            // MSG_NOSIGNAL makes a vanished peer an error return; SIGPIPE would by default end the
            // whole test process.
            const ssize_t n = send(to, chunk.bytes.data() + chunk.sent,
                                   chunk.bytes.size() - chunk.sent, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
                finish(c);
                return false;
            }
            chunk.sent += static_cast<std::size_t>(n);
            if (chunk.sent < chunk.bytes.size()) return true;
            d.held -= chunk.bytes.size();
            d.queue.pop_front();
            if (c.cutting) {
                finish(c);
                return false;
            }
        }
        return true;
    }

    // Keeps half of what is left of the head of the answer, drops everything else, and
    // passes again for every other connection.
    void cut(Connection& c) {
        Chunk& head = c.down.queue.front();
        const std::size_t left = head.bytes.size() - head.sent;
        // With 1000 bytes of which 200 are sent, 800 are left and 400 of them stay, so the chunk
        // shrinks to 600. The minimum of 1 keeps a one-byte remainder from being cut to nothing.
        head.bytes.resize(head.sent + std::max<std::size_t>(1, left / 2));
        c.down.queue.erase(c.down.queue.begin() + 1, c.down.queue.end());
        c.down.held = head.bytes.size();
        c.up.queue.clear();
        c.up.held = 0;
        c.cutting = true;
        mode_ = Mode::Pass;
        std::lock_guard lock(proxy_.mutex_);
        Commands& commands = proxy_.commands_;
        // The record must forget the cut too, or the next closeAll() would copy it back and cut a
        // second connection. If a newer command is waiting, its mode is left as requested.
        if (commands.requested == generation_ && commands.mode == Mode::Cut) {
            commands.mode = Mode::Pass;
        }
    }

    // Only marks the connection; run() or closeAll() removes it from the list, so callers may
    // still look at it.
    void finish(Connection& c) {
        closeSocket(c.client);
        closeSocket(c.server);
        c.closed = true;
    }

    FaultProxy& proxy_;
    Mode mode_ = Mode::Pass;
    std::chrono::milliseconds delay_{0};
    std::uint64_t generation_ = 0;
    // A list, because pointers in `entries` must survive acceptAll() adding connections.
    std::list<Connection> connections_;
    char buffer_[kReadSize];
};

FaultProxy::FaultProxy(const std::string& host, std::uint16_t port) : targetPort_(port) {
    in_addr target{};
    if (inet_pton(AF_INET, host.c_str(), &target) != 1) {
        throw std::invalid_argument("FaultProxy: not an IPv4 address: " + host);
    }
    targetAddress_ = target.s_addr;
    // Saves errno before close() can overwrite it. The descriptors are closed here because a
    // constructor that throws gets no destructor call.
    const auto fail = [this](const char* what) {
        const int error = errno;
        if (listenFd_ >= 0) close(listenFd_);
        if (wakeFd_ >= 0) close(wakeFd_);
        throw std::system_error(error, std::generic_category(), what);
    };
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) fail("FaultProxy: socket");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    local.sin_port = 0;
    socklen_t size = sizeof local;
    if (bind(listenFd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) {
        fail("FaultProxy: bind");
    }
    if (listen(listenFd_, SOMAXCONN) < 0) fail("FaultProxy: listen");
    if (getsockname(listenFd_, reinterpret_cast<sockaddr*>(&local), &size) < 0) {
        fail("FaultProxy: getsockname");
    }
    port_ = ntohs(local.sin_port);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) fail("FaultProxy: eventfd");
    // Started last, since the loop uses the descriptors and the target set above.
    thread_ = std::thread([this] {
        Loop(*this).run();
        // Gone, for whatever reason: no caller may wait for it any more.
        std::lock_guard lock(mutex_);
        // Larger than any command number, so callers waiting now and those still to come, the
        // destructor among them, return at once.
        commands_.applied = UINT64_MAX;
        taken_.notify_all();
    });
}

FaultProxy::~FaultProxy() {
    command([](Commands& c) {
        c.stop = true;
        c.closeAll = true;
    });
    // The thread polls both descriptors, so they may be closed only after it has ended.
    thread_.join();
    close(listenFd_);
    close(wakeFd_);
}

template <typename Change>
void FaultProxy::command(Change change) {
    std::unique_lock lock(mutex_);
    change(commands_);
    const std::uint64_t mine = ++commands_.requested;
    wake();
    // Waiting releases the mutex, which the loop needs to take the command. A call from the proxy
    // thread itself would wait forever.
    taken_.wait(lock, [&] { return commands_.applied >= mine; });
}

void FaultProxy::wake() {
    const std::uint64_t one = 1;
    // The result can be ignored: a write refused because the counter is full leaves the descriptor
    // readable, which wakes the loop just as well.
    [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
}

// Also releases whatever a stall or delay was holding, in its original order.
void FaultProxy::pass() {
    command([](Commands& c) { c.mode = Mode::Pass; });
}

// Clients are still accepted and both sides still read up to the limit; nothing is forwarded, ends
// included.
void FaultProxy::stall() {
    command([](Commands& c) { c.mode = Mode::Stall; });
}

void FaultProxy::delay(std::chrono::milliseconds delay) {
    command([delay](Commands& c) {
        c.mode = Mode::Delay;
        c.delay = delay;
    });
}

void FaultProxy::stallAfterLogIn() {
    command([](Commands& c) { c.mode = Mode::StallAfterLogIn; });
}

// Returns once the cut is armed, not once it has happened. It strikes the first connection with
// server bytes to forward, and the mode then falls back to passing.
void FaultProxy::closeMidAnswer() {
    command([](Commands& c) { c.mode = Mode::Cut; });
}

// Leaves the mode as it is, and later clients are accepted as before.
void FaultProxy::closeAll() {
    command([](Commands& c) { c.closeAll = true; });
}

}  // namespace normodoc::testing
