# Extra ctest entries.

# The window test needs a real X server, so it runs on an Xvfb server (see window/with-display)
# and without the dummy video driver that every other test program gets. Under the sanitizers it
# draws with SDL's software renderer straight to the X framebuffer: Mesa's GL drivers are
# unloaded before LeakSanitizer looks and their allocations would show up as leaks nobody can
# name. A test that cannot run says so and is counted as skipped, not passed (with CI set, it
# fails instead).
file(GLOB window_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/window/*.cpp)
if(window_test_sources)
  add_executable(test_window ${window_test_sources})
  target_link_libraries(test_window PRIVATE inkvale_test_support GTest::gtest)
  # The same waiting screen in a window until closed, for measuring idle CPU by hand.
  add_executable(window_wait_on_tap ${CMAKE_CURRENT_SOURCE_DIR}/window/programs/wait_on_tap.cpp)
  target_link_libraries(window_wait_on_tap PRIVATE inkvale_test_support)
  set(window_env "SDL_AUDIODRIVER=dummy" "SDL_VIDEODRIVER=x11")
  if(INKVALE_SANITIZE)
    list(APPEND window_env
      "SDL_RENDER_DRIVER=software" "SDL_FRAMEBUFFER_ACCELERATION=0"
      "ASAN_OPTIONS=detect_leaks=1" "UBSAN_OPTIONS=print_stacktrace=1"
      "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/window/lsan.supp")
  endif()
  add_test(NAME window_click
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window/with-display $<TARGET_FILE:test_window>)
  set_tests_properties(window_click PROPERTIES TIMEOUT 180 ENVIRONMENT "${window_env}"
    SKIP_RETURN_CODE 77)
endif()
