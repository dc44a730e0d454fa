// What the engines need to know of the system they run on: the name libpq is loaded
// by and what to tell a user who lacks it, and how SQLite opens files; and whether
// file names differ by letter case. One implementation per system
// (storage_system_posix.cpp, storage_system_windows.cpp).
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

// Whether two file names that differ only in letter case are two files: so on POSIX;
// not on Windows, where "*.gift" matches "Колёса.GIFT" in Explorer and cmd.exe too.
Qt::CaseSensitivity fileNameCase();

}  // namespace normodoc
