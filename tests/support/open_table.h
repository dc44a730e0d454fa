// Opens the document table through any engine, for tests and benchmarks that want
// the cursor and, on failure, the reason side by side.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

namespace normodoc::testing {

inline const std::vector<std::string> kDocumentFields = {"Number", "Name", "MiniText", "Boss",
                                                         "Date"};

// The cursor, or null with the engine's reason in `error`.
inline std::unique_ptr<RecordCursor> openDocuments(Database& database, std::string& error) {
    OpenResult result = database.open("DOCUMENT.MDB", "AllDocument", kDocumentFields);
    error = result.error();
    return result.takeCursor();
}

}  // namespace normodoc::testing
