// What the engines need to know of the system they run on: the name libpq is loaded
// by and what to tell a user who lacks it, and how SQLite opens files. One
// implementation per system (storage_system_posix.cpp, storage_system_windows.cpp).
#pragma once

#include <QString>

namespace normodoc {

// libpq's name as the system's loader finds it.
const char* libpqName();

// What the user is told to do when libpq cannot be loaded: one sentence.
QString libpqAdvice();

// Makes SQLite open files as the program's own read-only opens do (shared in every
// way on Windows). Called before every open; does its work once.
void prepareSqliteFiles();

}  // namespace normodoc
