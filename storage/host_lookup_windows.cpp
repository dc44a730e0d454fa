// Host names looked up on Windows: getaddrinfo in a thread of its own, which owns the
// request together with the caller. A lookup given up at the deadline keeps running
// and frees its request when it ends; the caller never touches it again.
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, so that windows.h does not bring in the old winsock.h.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "storage/host_lookup.h"

namespace normodoc {
namespace {

struct Lookup {
    std::string name;
    std::mutex mutex;
    std::atomic<bool> done{false};
    int error = 0;  // getaddrinfo's code, under the mutex
    std::vector<std::string> addresses;
};

void run(const std::shared_ptr<Lookup>& lookup) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const int error = getaddrinfo(lookup->name.c_str(), nullptr, &hints, &result);
    std::vector<std::string> addresses;
    for (const addrinfo* a = result; a != nullptr; a = a->ai_next) {
        char text[NI_MAXHOST];
        if (getnameinfo(a->ai_addr, static_cast<socklen_t>(a->ai_addrlen), text, sizeof text,
                        nullptr, 0, NI_NUMERICHOST) != 0) {
            continue;
        }
        if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
            addresses.emplace_back(text);
        }
    }
    if (result != nullptr) freeaddrinfo(result);
    const std::lock_guard<std::mutex> hold(lookup->mutex);
    lookup->error = error;
    lookup->addresses = std::move(addresses);
    lookup->done = true;
}

// The resolver's words for `code`, in the system's language.
std::string wordsOf(int code) {
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words;
    if (text != nullptr) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (n > 1) {
            words.resize(static_cast<std::size_t>(n));
            WideCharToMultiByte(CP_UTF8, 0, text, -1, words.data(), n, nullptr, nullptr);
            words.pop_back();
        }
        LocalFree(text);
    }
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                              words.back() == '.')) {
        words.pop_back();
    }
    return words.empty() ? "error " + std::to_string(code) : words;
}

// Windows Sockets started once for the process and never stopped: libpq starts them
// for itself as well.
bool socketsStarted() {
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace

HostAddresses lookUpHost(const std::string& name, NetworkWait& wait,
                         NetworkWait::Deadline deadline) {
    HostAddresses found;
    if (!socketsStarted()) {
        found.error = wordsOf(WSAGetLastError());
        return found;
    }
    // An address already: no resolver, no thread.
    unsigned char binary[sizeof(in6_addr)];
    if (inet_pton(AF_INET, name.c_str(), binary) == 1 ||
        inet_pton(AF_INET6, name.c_str(), binary) == 1) {
        found.addresses.push_back(name);
        return found;
    }
    auto lookup = std::make_shared<Lookup>();
    lookup->name = name;
    try {
        std::thread([lookup] { run(lookup); }).detach();
    } catch (const std::system_error& e) {
        found.error = e.what();
        return found;
    }
    found.outcome = wait.until([&] { return lookup->done.load(); }, deadline);
    if (found.outcome != NetworkWait::Outcome::Ready) return found;
    const std::lock_guard<std::mutex> hold(lookup->mutex);
    if (lookup->error != 0) {
        found.error = wordsOf(lookup->error);
        return found;
    }
    found.addresses = lookup->addresses;
    if (found.addresses.empty()) found.error = wordsOf(WSAHOST_NOT_FOUND);
    return found;
}

}  // namespace normodoc
