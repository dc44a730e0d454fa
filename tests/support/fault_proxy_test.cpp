// The fault proxy between a client and an echo server on 127.0.0.1, and the event
// loop watch.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "support/fault_proxy.h"
#include "support/loop_watch.h"

namespace normodoc::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// Sends back whatever it reads, on every connection, and closes when its peer does.
class EchoServer {
  public:
    EchoServer() {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(0);
        socklen_t size = sizeof a;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_, 16) != 0 ||
            getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
            throw std::runtime_error("echo server: no listening socket");
        }
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] {
            for (int fd; (fd = accept(listen_, nullptr, nullptr)) >= 0;) {
                std::lock_guard lock(mutex_);
                echoes_.emplace_back([fd] {
                    char buffer[65536];
                    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
                        if (send(fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) break;
                    }
                    close(fd);
                });
            }
        });
    }
    // Its connections end when the proxy, destroyed first, closes them.
    ~EchoServer() {
        shutdown(listen_, SHUT_RDWR);
        acceptor_.join();
        close(listen_);
        for (std::thread& t : echoes_) t.join();
    }
    std::uint16_t port() const { return port_; }

  private:
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::list<std::thread> echoes_;
};

// A blocking client socket whose reads give up after 10 s, so that a fault fails the
// test instead of hanging it.
class Client {
  public:
    explicit Client(std::uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const timeval timeout{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        const sockaddr_in a = loopback(port);
        connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { close(fd_); }
    bool connected() const { return connected_; }

    void send(const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            ASSERT_GT(n, 0) << "send failed";
            sent += static_cast<std::size_t>(n);
        }
    }
    void endSending() { shutdown(fd_, SHUT_WR); }

    // Up to `size` bytes: fewer when the connection ends or the wait runs out.
    std::string receive(std::size_t size) {
        std::string out;
        char buffer[65536];
        while (out.size() < size) {
            const ssize_t n = recv(fd_, buffer, std::min(sizeof buffer, size - out.size()), 0);
            if (n <= 0) {
                ended_ = n == 0;
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    // Everything up to the end of the connection; ended() tells it came.
    std::string receiveAll() { return receive(std::string::npos); }
    bool ended() const { return ended_; }

    // Whether anything at all (bytes, FIN or RST) arrives within `wait`.
    bool silentFor(std::chrono::milliseconds wait) {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, static_cast<int>(wait.count())) == 0;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
    bool ended_ = false;
};

std::string pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

class FaultProxyTest : public ::testing::Test {
  protected:
    EchoServer echo_;
    FaultProxy proxy_{"127.0.0.1", echo_.port()};
};

TEST_F(FaultProxyTest, PassCarriesBothWaysAtOnceAndTheEnd) {
    // More than the proxy holds for a direction, sent while the answer is read: it
    // goes through only if both ways are forwarded at once.
    const std::string data = pattern(4 << 20);
    Client client(proxy_.port());
    ASSERT_TRUE(client.connected());
    std::thread sender([&] {
        client.send(data);
        client.endSending();
    });
    const std::string got = client.receiveAll();
    sender.join();
    EXPECT_TRUE(got == data) << got.size() << " bytes back of " << data.size();
    EXPECT_TRUE(client.ended());
    EXPECT_EQ(proxy_.accepted(), 1);
}

TEST_F(FaultProxyTest, StallHoldsAndPassDeliversOnTheSameConnection) {
    Client before(proxy_.port());
    before.send("one");
    ASSERT_EQ(before.receive(3), "one");

    proxy_.stall();
    before.send("held");
    Client during(proxy_.port());  // accepted and connected upstream, nothing forwarded
    ASSERT_TRUE(during.connected());
    during.send("new");
    EXPECT_TRUE(before.silentFor(300ms)) << "something came through a stalled link";
    EXPECT_TRUE(during.silentFor(10ms));

    proxy_.pass();
    EXPECT_EQ(before.receive(4), "held");
    EXPECT_EQ(during.receive(3), "new");
    before.send("two");
    EXPECT_EQ(before.receive(3), "two");
    EXPECT_EQ(proxy_.accepted(), 2);
}

TEST_F(FaultProxyTest, DelayHoldsEveryChunkEachWayInOrder) {
    Client client(proxy_.port());
    client.send("x");
    ASSERT_EQ(client.receive(1), "x");

    proxy_.delay(200ms);
    const Clock::time_point first = Clock::now();
    client.send("first ");
    std::this_thread::sleep_for(50ms);
    const Clock::time_point second = Clock::now();
    client.send("second");
    // The end must not overtake what is still held before it.
    client.endSending();
    EXPECT_EQ(client.receive(6), "first ");
    EXPECT_GE(Clock::now() - first, 400ms) << "there and back, 200 ms each way";
    EXPECT_EQ(client.receiveAll(), "second");
    EXPECT_GE(Clock::now() - second, 400ms);
    EXPECT_TRUE(client.ended());
}

TEST_F(FaultProxyTest, CutDeliversPartOfOneAnswerThenClosesThatConnection) {
    Client cut(proxy_.port());
    Client other(proxy_.port());
    for (Client* c : {&cut, &other}) {
        c->send("x");
        ASSERT_EQ(c->receive(1), "x");
    }

    proxy_.closeMidAnswer();
    const std::string answer = pattern(1000);
    cut.send(answer);
    const std::string got = cut.receiveAll();
    EXPECT_TRUE(cut.ended()) << "the connection was not closed";
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), answer.size());
    EXPECT_EQ(got, answer.substr(0, got.size()));

    // The proxy passes again: on the connection that was open and on a new one.
    other.send(answer);
    EXPECT_EQ(other.receive(answer.size()), answer);
    Client later(proxy_.port());
    later.send(answer);
    EXPECT_EQ(later.receive(answer.size()), answer);
}

TEST_F(FaultProxyTest, CloseAllEndsEveryConnection) {
    Client a(proxy_.port());
    Client b(proxy_.port());
    for (Client* c : {&a, &b}) {
        c->send("x");
        ASSERT_EQ(c->receive(1), "x");
    }
    proxy_.stall();
    a.send("held");
    proxy_.closeAll();
    for (Client* c : {&a, &b}) {
        EXPECT_EQ(c->receiveAll(), "");
        EXPECT_TRUE(c->ended());
    }
    proxy_.pass();
    Client later(proxy_.port());
    later.send("y");
    EXPECT_EQ(later.receive(1), "y");
}

TEST(FaultProxy, RefusesAHostThatIsNoIpv4Address) {
    EXPECT_THROW(FaultProxy("localhost", 5432), std::invalid_argument);
}

// Runs an event loop for `length`, calling `work` from it after 20 ms.
void runLoop(std::chrono::milliseconds length, const std::function<void()>& work) {
    QEventLoop loop;
    QTimer::singleShot(20ms, &loop, work);
    QTimer::singleShot(length, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(LoopWatch, SeesABlockInsideTheLoopAndOneJustMade) {
    LoopWatch watch;
    runLoop(400ms, [] { std::this_thread::sleep_for(300ms); });
    EXPECT_GE(watch.longestBlock(), 250ms);

    watch.reset();
    std::this_thread::sleep_for(300ms);  // no tick since: counted all the same
    EXPECT_GE(watch.longestBlock(), 250ms);
}

TEST(LoopWatch, ALoopThatRunsFreelyShowsNoBlockAfterAReset) {
    LoopWatch watch;
    runLoop(400ms, [] { std::this_thread::sleep_for(300ms); });  // forgotten by the reset
    watch.reset();
    runLoop(300ms, [] {});
    EXPECT_LT(watch.longestBlock(), 150ms);
}

}  // namespace
}  // namespace normodoc::testing

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);  // for the event loops
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
