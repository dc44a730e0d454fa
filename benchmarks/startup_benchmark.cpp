// Start-up of the program against a bare Qt window and, if given, a window of plain Qt
// widgets showing the same start screen, watched from outside through the X server:
// they are started in turn, several times each, and for every start the
// benchmark takes the time from the fork to the first drawing into a window of that
// process (the Damage extension reports it), then lets it run a little longer, ends
// it with SIGTERM and reads its peak resident memory from wait4().
//
// Usage: normodoc_startup_benchmark [--runs N] [--settle MS] PROGRAM BARE_WINDOW
//        [SAME_CONTENT_WINDOW]
// Uses the display in DISPLAY, or an Xvfb of its own when there is none. Reports
// medians, their ratio and difference; exits non-zero only when it cannot measure.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The Xvfb of our own, if any: ended on every way out.
pid_t ownServerPid = -1;

void endOwnServer() {
    if (ownServerPid <= 0) return;
    kill(ownServerPid, SIGTERM);
    waitpid(ownServerPid, nullptr, 0);
    ownServerPid = -1;
}

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "startup benchmark: %s\n", message.c_str());
    endOwnServer();
    std::exit(1);
}

// An Xvfb of our own, on a display number it picks itself; ended with us.
class OwnXServer {
  public:
    OwnXServer() {
        int fds[2];
        if (pipe(fds) != 0) die("no pipe for Xvfb");
        const pid_t pid = fork();
        if (pid < 0) die("cannot fork Xvfb");
        if (pid == 0) {
            close(fds[0]);
            if (fds[1] != 3) {
                dup2(fds[1], 3);
                close(fds[1]);
            }
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        ownServerPid = pid;
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto start = Clock::now();
        while (number.find('\n') == std::string::npos && msSince(start) < 10000) {
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) die("Xvfb did not start (is it installed?)");
        display_ = ":" + number.substr(0, number.find('\n'));
    }
    ~OwnXServer() { endOwnServer(); }
    const std::string& display() const { return display_; }

  private:
    std::string display_;
};

struct Sample {
    double firstFrameMs = 0;  // fork to the first drawing into its window
    double mappedMs = 0;      // fork to the window's map
    double peakMiB = 0;       // ru_maxrss at the end
};

// Watches new top-level windows on the display's root for their map and first drawing.
class Watcher {
  public:
    explicit Watcher(const std::string& display) {
        conn_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(conn_)) die("cannot connect to display " + display);
        fcntl(xcb_get_file_descriptor(conn_), F_SETFD, FD_CLOEXEC);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(conn_, &xcb_damage_id);
        if (damage == nullptr || !damage->present) die("the display has no Damage extension");
        damageEvent_ = damage->first_event;
        free(xcb_damage_query_version_reply(
            conn_,
            xcb_damage_query_version(conn_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        auto* atom =
            xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, sizeof name - 1, name), nullptr);
        if (atom == nullptr) die("cannot intern _NET_WM_PID");
        pidAtom_ = atom->atom;
        free(atom);
        xcb_flush(conn_);
    }
    ~Watcher() { xcb_disconnect(conn_); }

    // Starts `program` and measures it; nothing when it shows no frame in time.
    std::optional<Sample> run(const std::string& program, const std::string& display,
                              int settleMs) {
        drain();
        Sample sample;
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid < 0) die("cannot fork");
        if (pid == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::vector<xcb_damage_damage_t> damages;
        bool framed = false, mapped = false, exited = false;
        int status = 0;
        rusage usage{};
        while (!framed && msSince(start) < 10000) {
            pollfd p{xcb_get_file_descriptor(conn_), POLLIN, 0};
            poll(&p, 1, 5);
            while (xcb_generic_event_t* event = xcb_poll_for_event(conn_)) {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    if (e->parent == root_) {
                        const xcb_damage_damage_t d = xcb_generate_id(conn_);
                        xcb_damage_create(conn_, d, e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                        damages.push_back(d);
                        xcb_flush(conn_);
                    }
                } else if (type == XCB_MAP_NOTIFY && !mapped) {
                    const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    const double at = msSince(start);
                    if (ownedBy(e->window, pid)) {
                        mapped = true;
                        sample.mappedMs = at;
                    }
                } else if (type == damageEvent_ + XCB_DAMAGE_NOTIFY && !framed) {
                    const auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    const double at = msSince(start);
                    if (ownedBy(e->drawable, pid)) {
                        framed = true;
                        sample.firstFrameMs = at;
                    }
                }
                free(event);
            }
            if (xcb_connection_has_error(conn_)) die("lost the display");
            if (wait4(pid, &status, WNOHANG, &usage) == pid) {
                exited = true;
                break;
            }
        }
        if (!exited) {
            usleep(static_cast<useconds_t>(settleMs) * 1000);
            kill(pid, SIGTERM);
            wait4(pid, &status, 0, &usage);
        }
        for (xcb_damage_damage_t d : damages) xcb_damage_destroy(conn_, d);
        xcb_flush(conn_);
        drain();
        if (!framed) {
            std::fprintf(stderr, "startup benchmark: %s showed no frame%s\n", program.c_str(),
                         exited ? " and exited" : " within 10 s");
            return std::nullopt;
        }
        sample.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
        return sample;
    }

  private:
    bool ownedBy(xcb_window_t window, pid_t pid) {
        auto* reply = xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        bool owned = false;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
            uint32_t value;
            std::memcpy(&value, xcb_get_property_value(reply), 4);
            owned = static_cast<pid_t>(value) == pid;
        }
        free(reply);
        return owned;
    }

    // Discards events and errors left from an earlier run (windows already gone).
    void drain() {
        xcb_aux_sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn_)) free(event);
    }
    void xcb_aux_sync() {
        free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
    xcb_atom_t pidAtom_ = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series {
    std::string name;
    std::string program;
    std::vector<Sample> samples;

    std::vector<double> column(double Sample::*field) const {
        std::vector<double> values;
        for (const Sample& s : samples) values.push_back(s.*field);
        return values;
    }
};

void print(const Series& s) {
    const auto frames = s.column(&Sample::firstFrameMs);
    std::printf(
        "%-12s %8.1f ms %8.1f ms %6.1f-%6.1f ms %8.1f MiB\n", s.name.c_str(), median(frames),
        median(s.column(&Sample::mappedMs)), *std::min_element(frames.begin(), frames.end()),
        *std::max_element(frames.begin(), frames.end()), median(s.column(&Sample::peakMiB)));
}

}  // namespace

int main(int argc, char* argv[]) {
    int runs = 11, settleMs = 500;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--settle" && i + 1 < argc) {
            settleMs = std::max(0, std::atoi(argv[++i]));
        } else {
            programs.push_back(arg);
        }
    }
    if (programs.size() != 2 && programs.size() != 3) {
        std::fprintf(
            stderr,
            "usage: %s [--runs N] [--settle MS] PROGRAM BARE_WINDOW [SAME_CONTENT_WINDOW]\n",
            argv[0]);
        return 2;
    }

    std::optional<OwnXServer> ownServer;
    std::string display;
    if (const char* d = std::getenv("DISPLAY"); d != nullptr && *d != '\0') {
        display = d;
    } else {
        ownServer.emplace();
        display = ownServer->display();
    }
    Watcher watcher(display);

    const char* names[] = {"program", "bare window", "same content"};
    std::vector<Series> series;
    for (std::size_t i = 0; i < programs.size(); ++i) series.push_back({names[i], programs[i], {}});
    const std::size_t n = series.size();
    // One start of each first, to warm the file cache; not counted.
    for (Series& s : series) watcher.run(s.program, display, 0);
    // Each round starts every one, the order turned by one place from round to round,
    // so that none always runs right after another; a round where the program and a
    // yardstick both showed a frame gives one ratio, which a slow stretch of the
    // machine affects on both sides.
    std::vector<std::vector<double>> ratios(n);
    for (int r = 0; r < runs; ++r) {
        std::vector<std::optional<Sample>> round(n);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = (k + std::size_t(r)) % n;
            round[i] = watcher.run(series[i].program, display, settleMs);
            if (round[i]) series[i].samples.push_back(*round[i]);
        }
        for (std::size_t i = 1; i < n; ++i) {
            if (round[0] && round[i]) {
                ratios[i].push_back(round[0]->firstFrameMs / round[i]->firstFrameMs);
            }
        }
    }
    for (const Series& s : series) {
        if (s.samples.empty()) die("no frames measured");
    }

    std::printf("Start-up, %d alternating runs each, display %s%s; medians:\n", runs,
                display.c_str(), ownServer ? " (own Xvfb)" : "");
    std::printf("%-12s %11s %11s %17s %12s\n", "", "first frame", "mapped", "frame min-max",
                "peak RSS");
    for (const Series& s : series) print(s);
    const double frame = median(series[0].column(&Sample::firstFrameMs));
    const double memory = median(series[0].column(&Sample::peakMiB));
    for (std::size_t i = 1; i < n; ++i) {
        const double other = median(series[i].column(&Sample::firstFrameMs));
        const double otherMemory = median(series[i].column(&Sample::peakMiB));
        std::printf("program / %s: first frame %.3f times (%+.1f ms), peak RSS %+.1f MiB\n",
                    series[i].name.c_str(), frame / other, frame - other, memory - otherMemory);
        if (!ratios[i].empty()) {
            std::printf("  median of the %zu rounds' own ratios: %.3f times\n", ratios[i].size(),
                        median(ratios[i]));
        }
    }
    return 0;
}
