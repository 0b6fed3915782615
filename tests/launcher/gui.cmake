# The launcher windows' tests: real widgets on the offscreen platform, the
# desktop answered by a recording host, the servers played by the core tests'
# loopback HTTP server.
file(GLOB launcher_gui_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gui_*_test.cpp)
find_package(Qt6 COMPONENTS Test)
if(TARGET tavrin_launcher_gui AND TARGET Qt6::Test AND launcher_gui_test_sources)
  # WebEngine refuses to run as root inside its sandbox; the tests turn the
  # sandbox off for themselves, never for the program.
  add_tavrin_test(launcher_gui_tests
    SOURCES ${launcher_gui_test_sources} gui_test_main.cpp test_http_server.cpp temp_folder.cpp
    LIBS tavrin_launcher_gui Qt6::Test Threads::Threads
    GUI
    ENV QTWEBENGINE_DISABLE_SANDBOX=1
        "QTWEBENGINE_CHROMIUM_FLAGS=--disable-background-networking --disable-component-update --no-first-run")
  target_compile_definitions(launcher_gui_tests PRIVATE
    TAVRIN_LAUNCHER_SOURCE="${PROJECT_SOURCE_DIR}/launcher")
endif()
