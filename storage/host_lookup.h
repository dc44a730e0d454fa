// Host names looked up without blocking the calling thread, so that a resolver that
// does not answer cannot freeze the window or outlast a deadline.
#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

namespace normodoc {

struct HostAddresses {
    NetworkWait::Outcome outcome = NetworkWait::Outcome::Ready;
    // Numeric addresses in the resolver's order, without repeats; empty on failure.
    std::vector<std::string> addresses;
    // Why none was found (the resolver's words), when outcome is Ready.
    std::string error;
};

// The lookup runs in another thread (the C library's own resolver thread on Linux,
// one of its own on Windows); the caller waits on it through `wait` until `deadline`.
// A lookup given up is left to finish on its own and is then freed without the caller.
HostAddresses lookUpHost(const std::string& name, NetworkWait& wait,
                         NetworkWait::Deadline deadline);

}  // namespace normodoc
