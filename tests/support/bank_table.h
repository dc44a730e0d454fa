// The table of bank files that the reader, the window and the checker are all held
// to: tests/data/banks/table/banks and what each must make of it, expected.txt.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services.h"

namespace normodoc::testing {

struct ExpectedMessage {
    int line = 0;
    std::string part;
};

struct ExpectedFile {
    std::string name;  // no folder part
    BankNameKind kind = BankNameKind::Bank;
    std::vector<ExpectedMessage> errors;  // the first error, when the file has any
    std::vector<ExpectedMessage> warnings;
    std::vector<std::string> concerns;
    bool untold = false;
};

struct BankTable {
    std::vector<ExpectedFile> files;  // in the order they are taken
    std::vector<std::pair<std::string, std::size_t>> topics;
};

inline std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) out.push_back(field);
    return out;
}

// Reads expected.txt; an empty table when it cannot be read.
inline BankTable readBankTable(const std::string& path) {
    BankTable table;
    std::ifstream in(path);
    std::map<std::string, ExpectedFile*> byName;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = tabFields(line);
        if (f[0] == "file") {
            ExpectedFile& file = table.files.emplace_back();
            file.name = f.at(1);
            file.kind = f.at(2) == "hidden"    ? BankNameKind::Hidden
                        : f.at(2) == "notgift" ? BankNameKind::NotGift
                                               : BankNameKind::Bank;
        } else if (f[0] == "topic") {
            table.topics.emplace_back(f.at(1), std::stoul(f.at(2)));
        } else {
            ExpectedFile& file = table.files.back();
            if (file.name != f.at(1)) return {};  // records follow their file
            if (f[0] == "error") file.errors.push_back({std::stoi(f.at(2)), f.at(3)});
            if (f[0] == "warning") file.warnings.push_back({std::stoi(f.at(2)), f.at(3)});
            if (f[0] == "concerns") file.concerns.push_back(f.at(2));
            if (f[0] == "untold") file.untold = true;
        }
    }
    return table;
}

}  // namespace normodoc::testing
