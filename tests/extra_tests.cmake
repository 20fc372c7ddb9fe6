# Extra ctest entries.

# The window test needs a real X server, so it runs under Xvfb and without the dummy video
# driver that every other test program gets.
file(GLOB window_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/window/*.cpp)
if(window_test_sources)
  add_executable(test_window ${window_test_sources})
  target_link_libraries(test_window PRIVATE inkvale_test_support GTest::gtest_main)
  add_test(NAME window_click
    COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_window>)
  set_tests_properties(window_click PROPERTIES
    TIMEOUT 180
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/window/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1")
endif()
