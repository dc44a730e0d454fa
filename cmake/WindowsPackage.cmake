# The Windows packages: `cmake --workflow --preset windows`. Included from the root
# CMakeLists.txt when WIN32, after the rooms.
#
# Everything lies in one folder: normodoc.exe, its data files (the program's data
# directory is the executable's own), the printing module, and what they load, found
# by reading the imports of every shipped file (tests/windows/check_contents.sh checks
# that nothing is missing or extra) and by watching a run under Wine (WINEDEBUG=+loaddll):
# - Qt Core, Gui, Widgets and, for the printing module alone, PrintSupport;
# - the windows platform plugin, the only plugin the program loads: the classic style
#   is built into Widgets, and images are read with their format named (PNG and BMP
#   are built into Gui);
# - the MinGW runtime, SQLite, and libpq with its OpenSSL, loaded by name for a server;
# - Qt's Russian texts as translations/qtbase_ru.qm, where Qt looks for its
#   translations when its DLLs lie beside the executable (QLibraryInfo's prefix is the
#   executable's folder then).
# Two packages are made from it: an NSIS installer (for all users or the current user,
# in Russian; cmake/windows/NSIS.template.in) and a ZIP whose folder runs from anywhere.

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)

# The executable's icon and version.
enable_language(RC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/normodoc.rc.in ${CMAKE_BINARY_DIR}/normodoc.rc @ONLY)
target_sources(normodoc PRIVATE ${CMAKE_BINARY_DIR}/normodoc.rc)

# normodoc_windows_dll(VAR NAME DIR...) finds the DLL NAME in one of the DIRs.
function(normodoc_windows_dll var name)
  find_file(${var} ${name} PATHS ${ARGN} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${var})
    message(FATAL_ERROR "${name} not found in ${ARGN}: run tools/windows-toolchain.sh")
  endif()
endfunction()

# The libraries come with their symbols (Debian's libstdc++-6.dll with its debugging
# information, 24 MB): each is stripped once installed, as the program is.
set(_stripped)
foreach(_module Core Gui Widgets PrintSupport)
  install(FILES $<TARGET_FILE:Qt6::${_module}> DESTINATION .)
  list(APPEND _stripped Qt6${_module}.dll)
endforeach()
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
list(APPEND _stripped platforms/qwindows.dll)

foreach(_name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_name}
                  OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(_dir ${_path} DIRECTORY)
  string(MAKE_C_IDENTIFIER ${_name} _var)
  normodoc_windows_dll(NORMODOC_${_var} ${_name} ${_dir})
  install(FILES ${NORMODOC_${_var}} DESTINATION .)
  list(APPEND _stripped ${_name})
endforeach()

set(_deps ${NORMODOC_WINDOWS_ROOT}/deps)
foreach(_name libsqlite3-0.dll libpq.dll libcrypto-3-x64.dll libssl-3-x64.dll)
  string(MAKE_C_IDENTIFIER ${_name} _var)
  normodoc_windows_dll(NORMODOC_${_var} ${_name} ${_deps}/bin ${_deps}/lib)
  install(FILES ${NORMODOC_${_var}} DESTINATION .)
  list(APPEND _stripped ${_name})
endforeach()
foreach(_name IN LISTS _stripped)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_name}\" COMMAND_ERROR_IS_FATAL ANY)")
endforeach()

# Qt's own texts in Russian (Debian's qt6-translations-l10n; a .qm file is the same
# on every system).
find_file(NORMODOC_QTBASE_RU qtbase_ru.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT NORMODOC_QTBASE_RU)
  message(FATAL_ERROR "qtbase_ru.qm not found: install qt6-translations-l10n")
endif()
install(FILES ${NORMODOC_QTBASE_RU} DESTINATION translations)

# The readme and the licence in Russian, and the licences of the shipped libraries:
# CRLF and a byte order mark, so that Notepad shows them right on every Windows.
function(normodoc_windows_text source target)
  file(READ ${source} _text)
  string(CONFIGURE "${_text}" _text @ONLY)
  string(REPLACE "\r\n" "\n" _text "${_text}")
  string(REPLACE "\n" "\r\n" _text "${_text}")
  string(ASCII 239 187 191 _bom)  # written as UTF-8: the three bytes EF BB BF
  file(WRITE ${target} "${_bom}${_text}")
endfunction()
set(NORMODOC_VERSION ${PROJECT_VERSION})
set(NORMODOC_QT_VERSION ${Qt6_VERSION})
execute_process(COMMAND dpkg-query -W -f=\${Version} qt6-base-dev OUTPUT_VARIABLE NORMODOC_QT_DEBIAN)
# gumbo, linked in statically: the toolchain builds the source package that the host's
# repositories serve, the version of the host's libgumbo-dev, whose copyright is shipped.
execute_process(COMMAND dpkg-query -W -f=\${Version} libgumbo-dev OUTPUT_VARIABLE NORMODOC_GUMBO_DEBIAN)
set(_texts ${CMAKE_BINARY_DIR}/windows-texts)
normodoc_windows_text(${PROJECT_SOURCE_DIR}/share/windows/README.txt ${_texts}/README.txt)
normodoc_windows_text(${PROJECT_SOURCE_DIR}/share/windows/LICENSE.txt ${_texts}/LICENSE.txt)
install(FILES ${_texts}/README.txt ${_texts}/LICENSE.txt DESTINATION .)
# Each library's licence as its Debian source package states it (the same sources the
# toolchain builds from), and the licence texts those refer to.
set(_licences
    "Qt=/usr/share/doc/libqt6core6/copyright"
    "Qt-translations=/usr/share/doc/qt6-translations-l10n/copyright"
    "GCC-runtime=/usr/share/doc/gcc-mingw-w64-base/copyright"
    "MinGW-w64=/usr/share/doc/mingw-w64-x86-64-dev/copyright"
    "SQLite=/usr/share/doc/libsqlite3-0/copyright"
    "PostgreSQL=/usr/share/doc/libpq5/copyright"
    "OpenSSL=/usr/share/doc/libssl3/copyright"
    "Gumbo=/usr/share/doc/libgumbo1/copyright"
    "LGPL-3=/usr/share/common-licenses/LGPL-3"
    "GPL-3=/usr/share/common-licenses/GPL-3"
    "Apache-2.0=/usr/share/common-licenses/Apache-2.0")
foreach(_pair IN LISTS _licences)
  string(REGEX REPLACE "=.*" "" _name "${_pair}")
  string(REGEX REPLACE "^[^=]*=" "" _file "${_pair}")
  if(NOT EXISTS ${_file})
    message(FATAL_ERROR "${_file} is missing: the licence of ${_name} cannot be shipped")
  endif()
  file(READ ${_file} _text)
  string(REPLACE "\r\n" "\n" _text "${_text}")
  string(REPLACE "\n" "\r\n" _text "${_text}")
  file(WRITE ${_texts}/licenses/${_name}.txt "${_text}")
  install(FILES ${_texts}/licenses/${_name}.txt DESTINATION licenses)
endforeach()

# The packages. CPack reads cmake/windows/NSIS.template.in before its own template.
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME normodoc)
set(CPACK_PACKAGE_VENDOR "Авторы программы «Нормодок»")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Учебно-справочная программа для локомотивных бригад")
set(CPACK_PACKAGE_FILE_NAME normodoc-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Нормодок")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Normodoc)
set(CPACK_RESOURCE_FILE_LICENSE ${_texts}/LICENSE.txt)
set(CPACK_STRIP_FILES ON)
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/windows/CPackOptions.cmake)
set(CPACK_NORMODOC_EXECUTABLE normodoc.exe)
set(CPACK_NSIS_PACKAGE_NAME "Нормодок")
set(CPACK_NSIS_DISPLAY_NAME "Нормодок")
set(CPACK_NSIS_UNINSTALL_NAME uninstall)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# makensis makes a 32-bit installer unless told otherwise, and a 64-bit-only Windows
# (or Wine) cannot start that.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/images/normodoc-desktop.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/images/normodoc-desktop.ico)
include(CPack)
