// The fault proxy for shell scripts: `normodoc_fault_proxy HOST PORT` prints the port it
// listens on, then takes one command a line on standard input (pass, stall,
// delay MS, cut, close) and answers every line with "ok", or "error: ..." for a bad one.
// It ends at the end of its input.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#include "support/fault_proxy.h"

namespace {

bool parseNumber(const std::string& text, long& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// The answer to one command line.
std::string run(normodoc::testing::FaultProxy& proxy, const std::string& line) {
    std::istringstream words(line);
    std::string command, argument, extra;
    words >> command >> argument >> extra;
    if (command.empty()) return "error: empty line";
    if (!extra.empty()) return "error: too many words: " + line;
    if (command == "delay") {
        long ms = 0;
        if (!parseNumber(argument, ms) || ms < 0) return "error: delay needs milliseconds";
        proxy.delay(std::chrono::milliseconds(ms));
        return "ok";
    }
    if (!argument.empty()) return "error: " + command + " takes no argument";
    if (command == "pass") {
        proxy.pass();
    } else if (command == "stall") {
        proxy.stall();
    } else if (command == "cut") {
        proxy.closeMidAnswer();
    } else if (command == "close") {
        proxy.closeAll();
    } else {
        return "error: unknown command: " + line;
    }
    return "ok";
}

}  // namespace

int main(int argc, char* argv[]) {
    long port = 0;
    if (argc != 3 || !parseNumber(argv[2], port) || port < 1 || port > 65535) {
        std::fprintf(stderr, "usage: %s TARGET_HOST TARGET_PORT\n", argv[0]);
        return 2;
    }
    try {
        normodoc::testing::FaultProxy proxy(argv[1], static_cast<std::uint16_t>(port));
        std::cout << proxy.port() << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
            std::cout << run(proxy, line) << std::endl;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
