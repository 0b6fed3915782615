# Shared settings for every target of the project.

# A dependency that is missing stops the configure step with the Debian
# package to install; nothing is left out quietly.
#   tavrin_require_package(<find_package args...> DEBIAN <package...>)
macro(tavrin_require_package)
  cmake_parse_arguments(_req "" "" "DEBIAN" ${ARGN})
  find_package(${_req_UNPARSED_ARGUMENTS} QUIET)
  list(GET _req_UNPARSED_ARGUMENTS 0 _req_name)
  if(NOT ${_req_name}_FOUND)
    message(FATAL_ERROR "${_req_UNPARSED_ARGUMENTS} not found: install the Debian package(s) "
                        "${_req_DEBIAN} (scripts/bootstrap does)")
  endif()
endmacro()

#   tavrin_require_program(<variable> <program> <Debian package> [<what else helps>])
function(tavrin_require_program variable program package)
  find_program(${variable} ${program})
  if(NOT ${variable})
    message(FATAL_ERROR "${program} not found: install the Debian package ${package} "
                        "(scripts/bootstrap does)${ARGN}")
  endif()
endfunction()

# A library that only pkg-config knows, as the imported target
# PkgConfig::<prefix>.
#   tavrin_require_pkg_config(<prefix> <module> <Debian package>)
function(tavrin_require_pkg_config prefix module package)
  find_package(PkgConfig QUIET)
  if(NOT PkgConfig_FOUND)
    message(FATAL_ERROR "pkg-config not found: install the Debian package pkg-config "
                        "(scripts/bootstrap does)")
  endif()
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
  if(NOT TARGET PkgConfig::${prefix})
    message(FATAL_ERROR "${module} not found: install the Debian package ${package} "
                        "(scripts/bootstrap does)")
  endif()
endfunction()

#   tavrin_require_library(<variable> <library> <Debian package>)
function(tavrin_require_library variable library package)
  find_library(${variable} ${library})
  if(NOT ${variable})
    message(FATAL_ERROR "lib${library} not found: install the Debian package ${package} "
                        "(scripts/bootstrap does)")
  endif()
endfunction()

# Warnings on for each of our own targets; third-party headers come in as
# system headers and stay quiet. The presets turn warnings into errors.
option(TAVRIN_WERROR "Treat compiler warnings as errors" OFF)
function(tavrin_target_defaults target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
      -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
      -Wnull-dereference -Wimplicit-fallthrough)
    if(TAVRIN_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()

if(TAVRIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz builds give every library coverage instrumentation, not only the
# fuzz targets, so libFuzzer sees which branches of a decoder an input takes.
if(TAVRIN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# A library of the project, tavrin_<name> (or any name, as add_library
# takes it): warnings on, the alias tavrin::<name>, and the repository root
# as its include root, so every include names the path from there.
#   add_tavrin_library(tavrin_<name> [STATIC|SHARED|OBJECT] sources...)
function(add_tavrin_library name)
  add_library(${name} ${ARGN})
  tavrin_target_defaults(${name})
  string(REGEX REPLACE "^tavrin_" "" short_name ${name})
  add_library(tavrin::${short_name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A program of the project: warnings on, the repository root as include
# root, linked with LIBS. QT makes it with qt_add_executable (moc and rcc);
# WIN32 makes it a windowed program on Windows.
#   add_tavrin_program(name [QT] [WIN32] [EXCLUDE_FROM_ALL] SOURCES a.cpp... [LIBS lib...])
function(add_tavrin_program name)
  cmake_parse_arguments(P "QT;WIN32;EXCLUDE_FROM_ALL" "" "SOURCES;LIBS" ${ARGN})
  set(kind)
  if(P_WIN32)
    list(APPEND kind WIN32)
  endif()
  if(P_QT)
    qt_add_executable(${name} ${kind} ${P_SOURCES})
  else()
    add_executable(${name} ${kind} ${P_SOURCES})
  endif()
  if(P_EXCLUDE_FROM_ALL)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  tavrin_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
endfunction()

# Every test command starts behind this: HOME and the XDG folders in a fresh
# private folder of its own.
set(TAVRIN_TEST_ISOLATION bash ${PROJECT_SOURCE_DIR}/tests/private_home.sh)

# A GoogleTest executable registered with CTest; each TEST becomes a test.
#   add_tavrin_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [GUI] [ENV VAR=value ...])
function(add_tavrin_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tavrin_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TAVRIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    TAVRIN_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  set(env ${T_ENV})
  if(T_GUI)
    # Qt and fontconfig keep caches for the life of the process; LeakSanitizer
    # would report them, so leak checking is left to the core tests.
    list(APPEND env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0)
  endif()
  # gtest_discover_tests keeps only the first item of a list-valued
  # property, so the private home and the variables reach discovery and
  # every test through the emulator command instead.
  # Cross-built tests (the windows preset) then run under the build's
  # emulator, wine.
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "${TAVRIN_TEST_ISOLATION};${CMAKE_COMMAND};-E;env;${env};${CMAKE_CROSSCOMPILING_EMULATOR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# A libFuzzer target; the fuzz preset builds with clang.
function(add_tavrin_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  tavrin_target_defaults(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
