/*
 * Builds random numbers, local time and blocking waits on the standard library, leaving time
 * conversion and socket polling to the system seams. The random methods share one engine: seeding
 * restarts its sequence and each draw moves it on. The waits measure against the steady clock, so
 * changing the system time neither stretches nor cuts them.
 */
#include "platform/system_services.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/system.h"

namespace normodoc {

void StandardRandom::seedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    engine_.seed(static_cast<std::mt19937::result_type>(
        std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

void StandardRandom::seed(double value) {
    // Every bit of the value counts, so nearby seeds give unrelated sequences.
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    // Both halves of the double go in: 1.0 gives the words 0 and 0x3FF00000. Converting the value
    // to an integer would instead make 0.25 and 0.75 the same seed.
    std::seed_seq seq{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
    engine_.seed(seq);
}

float StandardRandom::next() {
    // generate_canonical may round up to 1.0f; such a draw is taken again.
    for (;;) {
        const float value = std::generate_canonical<float, 24>(engine_);
        if (value < 1.0f) return value;
    }
}

float SystemClock::secondsSinceMidnight() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const std::tm local = localTime(t);
    // Taken from the same `now` as the whole seconds, so the two parts belong together:
    // 01:02:03.250 gives 3723 + 0.25.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) +
           static_cast<float>(ms) / 1000.0f;
}

std::int32_t SystemClock::dateNumber() {
    const std::time_t t = std::time(nullptr);
    const std::tm local = localTime(t);
    // tm_year counts from 1900 and tm_mon from 0: 124, 2 and 5 give 20240305.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

NetworkWait::Outcome BlockingWait::socket(int fd, Direction direction, Deadline deadline) {
    for (;;) {
        // Rounded up, since 0.4 ms cut to 0 would only look and time out early. A passed deadline
        // is raised to 0 below, because poll takes a negative timeout as endless.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        switch (waitForSocket(fd, direction == Direction::Write,
                              static_cast<int>(std::max<long long>(0, left.count())))) {
            case SocketState::Ready:
                return Outcome::Ready;
            case SocketState::TimedOut:
                return Outcome::TimedOut;
            case SocketState::Interrupted:
                // Leaves only the switch; the loop then works out the time left anew, so repeated
                // signals do not prolong the wait.
                break;
        }
    }
}

NetworkWait::Outcome BlockingWait::until(const std::function<bool()>& done, Deadline deadline) {
    // The condition is asked before the deadline, so one that already holds gives Ready even when
    // the time is up.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return Outcome::TimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Outcome::Ready;
}

}  // namespace normodoc
