// What the engines need to know of the system they run on: the name libpq is loaded
// by and what to tell a user who lacks it, the password file libpq passes over, and
// how SQLite opens files. One
// implementation per system (storage_system_posix.cpp, storage_system_windows.cpp).
#pragma once

#include <QString>
#include <string>

namespace normodoc {

// libpq's name as the system's loader finds it.
const char* libpqName();

// What the user is told to do when libpq cannot be loaded: one sentence.
QString libpqAdvice();

// The password file that libpq passes over because others than its owner have access
// to it: `path` (libpq's passfile, where it names one) or else ~/.pgpass, found as
// libpq finds it (HOME, else the user's home in the password database). Empty when
// the file is missing or libpq reads it, and always on Windows, where libpq reads it
// whoever has access.
std::string passwordFilePassedOver(const std::string& path);

// Makes SQLite open files as the program's own read-only opens do (shared in every
// way on Windows). Called before every open; does its work once.
void prepareSqliteFiles();

}  // namespace normodoc
