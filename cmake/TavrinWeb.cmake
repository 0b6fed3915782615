# The web build: emscripten's toolchain, the libraries built for WebAssembly
# from Debian's source packages (scripts/deps web), and node to run what the
# build itself runs (the artwork decoder) and the tests.

if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "TAVRIN_WEB needs emscripten's toolchain: use the preset web "
                      "(install the Debian package emscripten; scripts/bootstrap does)")
endif()

# Debian's emscripten finds its JavaScript optimiser's parser (acorn) among
# Debian's node modules, which a node from elsewhere does not search.
set(TAVRIN_NODE_PATH /usr/share/nodejs CACHE PATH "Where Debian's node modules lie")
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${TAVRIN_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${TAVRIN_NODE_PATH})

# The libraries: built once per Debian version into the cache; the script
# prints the prefix last.
set(TAVRIN_WEB_DEPS "" CACHE PATH "Prefix of zlib, libpng and libjpeg-turbo for WebAssembly (empty: scripts/deps web)")
if(NOT TAVRIN_WEB_DEPS)
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/deps web
    OUTPUT_VARIABLE deps_output
    RESULT_VARIABLE deps_result)
  if(NOT deps_result EQUAL 0)
    message(FATAL_ERROR "scripts/deps web failed (${deps_result})")
  endif()
  string(STRIP "${deps_output}" deps_output)
  string(REGEX REPLACE "^.*\n" "" deps_prefix "${deps_output}")
  set(TAVRIN_WEB_DEPS ${deps_prefix} CACHE PATH "Prefix of zlib, libpng and libjpeg-turbo for WebAssembly" FORCE)
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${TAVRIN_WEB_DEPS})
list(PREPEND CMAKE_PREFIX_PATH ${TAVRIN_WEB_DEPS})
set(ZLIB_ROOT ${TAVRIN_WEB_DEPS})

tavrin_require_package(ZLIB DEBIAN "emscripten (then scripts/deps web)")
tavrin_require_package(PNG DEBIAN "emscripten (then scripts/deps web)")
tavrin_require_package(JPEG DEBIAN "emscripten (then scripts/deps web)")

tavrin_require_program(TAVRIN_NODE node nodejs)
