# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix
# thread flavour, which std::thread needs). Used by the windows preset and
# by scripts/deps for the libraries Debian does not package for Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(TAVRIN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVRIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVRIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVRIN_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TAVRIN_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TAVRIN_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Headers and libraries come from the mingw tree and from the folders named
# in CMAKE_PREFIX_PATH, never from the build machine's own /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${TAVRIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only: the programs carry everything they use and need
# no DLL beside them (Debian's zlib for mingw also ships an import library).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# The libraries that scripts/deps builds for Windows (libjpeg-turbo,
# libpng) live in one prefix in the user's cache, outside the checkout.
if(NOT TAVRIN_DEPS_PREFIX)
  if(DEFINED ENV{TAVRIN_CACHE})
    set(_tavrin_cache "$ENV{TAVRIN_CACHE}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_tavrin_cache "$ENV{XDG_CACHE_HOME}/tavrin")
  else()
    set(_tavrin_cache "$ENV{HOME}/.cache/tavrin")
  endif()
  set(TAVRIN_DEPS_PREFIX "${_tavrin_cache}/deps/windows" CACHE PATH
      "Prefix of the libraries scripts/deps builds for Windows")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${TAVRIN_DEPS_PREFIX})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVRIN_DEPS_PREFIX)
