# The launcher windows' tests: real widgets on the offscreen platform, the
# desktop answered by a recording host, the servers played by the tests' loopback HTTP server.
tavrin_require_package(Qt6 COMPONENTS Test DEBIAN qt6-base-dev)
# WebEngine refuses to run as root inside its sandbox; the tests turn the
# sandbox off for themselves, never for the program.
add_tavrin_test(launcher_gui_tests
  SOURCES gui_brannet_test.cpp gui_launcher_window_test.cpp gui_qt_translations_test.cpp
          gui_start_up_test.cpp gui_update_prompt_test.cpp gui_test_main.cpp release_fixtures.cpp
  LIBS tavrin_launcher_gui tavrin_brannet_gui tavrin_test_support Qt6::Test LibArchive::LibArchive
  GUI
  ENV QTWEBENGINE_DISABLE_SANDBOX=1
      "QTWEBENGINE_CHROMIUM_FLAGS=--disable-background-networking --disable-component-update --no-first-run")
target_compile_definitions(launcher_gui_tests PRIVATE
  TAVRIN_LAUNCHER_SOURCE="${PROJECT_SOURCE_DIR}/launcher"
  TAVRIN_MINISIGN="${MINISIGN}")

# End to end: the real launcher on a virtual display, driven with xdotool,
# against a copy of the demo site served on loopback.
tavrin_require_program(XVFB_RUN xvfb-run xvfb)
tavrin_require_program(XDOTOOL xdotool xdotool)
foreach(scenario equal update renamed install replaced refused-byte refused-key refused-serial refused-dotdot
                 refused-truncated server-down tool-missing)
  add_test(NAME launcher_e2e_${scenario}
    COMMAND ${TAVRIN_TEST_ISOLATION} ${XVFB_RUN} -a -s "-screen 0 1024x768x24 -noreset"
            bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e_launcher.sh ${scenario}
            $<TARGET_FILE_DIR:Tavrin> ${PROJECT_SOURCE_DIR}/launcher/gui/VevAzIrorIvi.she
            ${PROJECT_SOURCE_DIR}/launcher/site)
  # xvfb-run -a can pick the same display twice when started at once.
  # -noreset: a program that connects while Xvfb starts over after its last
  # client left (the launcher before Brannet, say) cannot open the display.
  set_tests_properties(launcher_e2e_${scenario} PROPERTIES TIMEOUT 300 RESOURCE_LOCK xvfb)
endforeach()
