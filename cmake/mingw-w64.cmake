# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model,
# which std::thread and Qt need) against the libraries that tools/windows-toolchain.sh
# builds into its cache: NORMODOC_WINDOWS_ROOT, or the cache's "current" link.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(DEFINED ENV{NORMODOC_WINDOWS_ROOT})
  set(NORMODOC_WINDOWS_ROOT "$ENV{NORMODOC_WINDOWS_ROOT}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(NORMODOC_WINDOWS_ROOT "$ENV{XDG_CACHE_HOME}/normodoc-windows/current")
else()
  set(NORMODOC_WINDOWS_ROOT "$ENV{HOME}/.cache/normodoc-windows/current")
endif()
if(NOT EXISTS "${NORMODOC_WINDOWS_ROOT}/deps")
  message(FATAL_ERROR "No Windows libraries in ${NORMODOC_WINDOWS_ROOT}: run tools/windows-toolchain.sh")
endif()
# Tried by try_compile too, which sees only the variables named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NORMODOC_WINDOWS_ROOT)

set(CMAKE_FIND_ROOT_PATH "${NORMODOC_WINDOWS_ROOT}/qt" "${NORMODOC_WINDOWS_ROOT}/deps"
    /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The tools that run at build time (moc, rcc, uic) are the host's Qt of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
