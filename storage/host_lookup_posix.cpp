#include "storage/host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

namespace normodoc {
namespace {

// One request of getaddrinfo_a(); the resolver thread writes into it until done.
struct Lookup {
    std::string name;
    addrinfo hints{};
    gaicb request{};
    ~Lookup() {
        if (request.ar_result != nullptr) freeaddrinfo(request.ar_result);
    }
};

// Lookups given up while still running: they may be freed only once finished.
// Never destroyed, so that no exit frees one under the resolver's feet.
std::vector<std::unique_ptr<Lookup>>& givenUp() {
    static auto* lookups = new std::vector<std::unique_ptr<Lookup>>;
    return *lookups;
}

void freeFinished() {
    std::erase_if(givenUp(), [](const std::unique_ptr<Lookup>& l) {
        return gai_error(&l->request) != EAI_INPROGRESS;
    });
}

}  // namespace

HostAddresses lookUpHost(const std::string& name, NetworkWait& wait,
                         NetworkWait::Deadline deadline) {
    HostAddresses found;
    // An address already: no resolver, no thread.
    unsigned char binary[sizeof(in6_addr)];
    if (inet_pton(AF_INET, name.c_str(), binary) == 1 ||
        inet_pton(AF_INET6, name.c_str(), binary) == 1) {
        found.addresses.push_back(name);
        return found;
    }
    freeFinished();
    auto lookup = std::make_unique<Lookup>();
    lookup->name = name;
    lookup->hints.ai_family = AF_UNSPEC;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->request.ar_name = lookup->name.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* list[] = {&lookup->request};
    if (const int e = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr); e != 0) {
        found.error = gai_strerror(e);
        return found;
    }
    found.outcome =
        wait.until([&] { return gai_error(&lookup->request) != EAI_INPROGRESS; }, deadline);
    if (found.outcome != NetworkWait::Outcome::Ready) {
        if (gai_cancel(&lookup->request) != EAI_CANCELED) givenUp().push_back(std::move(lookup));
        return found;
    }
    if (const int e = gai_error(&lookup->request); e != 0) {
        found.error = gai_strerror(e);
        return found;
    }
    for (const addrinfo* a = lookup->request.ar_result; a != nullptr; a = a->ai_next) {
        char text[NI_MAXHOST];
        if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) !=
            0) {
            continue;
        }
        if (std::find(found.addresses.begin(), found.addresses.end(), text) ==
            found.addresses.end()) {
            found.addresses.emplace_back(text);
        }
    }
    if (found.addresses.empty()) found.error = gai_strerror(EAI_NONAME);
    return found;
}

}  // namespace normodoc
