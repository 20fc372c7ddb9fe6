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

# The first run and the second as a player clicks through them in the real game's window, on an
# Xvfb server the test starts for itself; screenshots of every step and the start-up figure
# (startup.txt) are left in window_first_run/ of the build folder.
add_executable(test_window_first_run
  ${CMAKE_CURRENT_SOURCE_DIR}/window/first_run/first_run_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window/first_run/x_session.cpp)
target_include_directories(test_window_first_run PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(test_window_first_run PRIVATE
  INKVALE_WINDOW_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/window")
target_link_libraries(test_window_first_run PRIVATE GTest::gtest nlohmann_json::nlohmann_json
  SDL2::SDL2 SDL2_image::SDL2_image)
add_dependencies(test_window_first_run inkvale)
add_test(NAME window_first_run
  COMMAND test_window_first_run --game $<TARGET_FILE:inkvale> --content ${INKVALE_CONTENT_DIR}
    --out ${CMAKE_CURRENT_BINARY_DIR}/window_first_run)
set_tests_properties(window_first_run PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77
  ENVIRONMENT "${window_env}")
# The README's pictures of the running game (docs/screenshots/take_screenshots.sh runs it).
add_executable(window_readme_shots
  ${CMAKE_CURRENT_SOURCE_DIR}/window/first_run/readme_shots.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window/first_run/x_session.cpp)
target_include_directories(window_readme_shots PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(window_readme_shots PRIVATE nlohmann_json::nlohmann_json SDL2::SDL2
  SDL2_image::SDL2_image)

# The books must check clean: no errors and no warnings, all episodes together (flags of one
# episode tested by a later one), with the art folder the bundles are packed from.
add_test(NAME books_velmora_check
  COMMAND inkvale-story check --art ${PROJECT_SOURCE_DIR}/books/art/velmora
    ${PROJECT_SOURCE_DIR}/books/velmora/episode1.story ${PROJECT_SOURCE_DIR}/books/velmora/episode2.story
    ${PROJECT_SOURCE_DIR}/books/velmora/episode3.story ${PROJECT_SOURCE_DIR}/books/velmora/episode4.story
    ${PROJECT_SOURCE_DIR}/books/velmora/episode5.story)
set_tests_properties(books_velmora_check PROPERTIES
  PASS_REGULAR_EXPRESSION "no problems found" FAIL_REGULAR_EXPRESSION "warning|error")

# Zenquil checks clean the same way; then its episodes, the home catalogue and the game data
# pack into bundles that the game's reader accepts.
add_test(NAME books_zenquil_check
  COMMAND inkvale-story check --art ${PROJECT_SOURCE_DIR}/books/art/zenquil
    ${PROJECT_SOURCE_DIR}/books/zenquil/episode1.story ${PROJECT_SOURCE_DIR}/books/zenquil/episode2.story
    ${PROJECT_SOURCE_DIR}/books/zenquil/episode3.story ${PROJECT_SOURCE_DIR}/books/zenquil/episode4.story
    ${PROJECT_SOURCE_DIR}/books/zenquil/episode5.story)
set_tests_properties(books_zenquil_check PROPERTIES
  PASS_REGULAR_EXPRESSION "no problems found" FAIL_REGULAR_EXPRESSION "warning|error")
add_test(NAME books_zenquil_catalogue_gamedata_pack
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:inkvale-story> -DSRC=${PROJECT_SOURCE_DIR}
    -DOUT=${CMAKE_CURRENT_BINARY_DIR}/zenquil_pack -P ${PROJECT_SOURCE_DIR}/books/zenquil/pack_check.cmake)
set_tests_properties(books_zenquil_catalogue_gamedata_pack PROPERTIES TIMEOUT 300)

# The bot plays each book's five packed episodes in order, one data folder per seed so that
# later episodes see the earlier ones' choices; every run must reach the end of its episode with
# no error from content, and over the seeds every episode must have 95 % of its elements played.
# Even seeds get diamonds for each run so paid options are taken too. Sanitizer builds play
# five seeds for the errors and endings only: the coverage needs more seeds than they have time for.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  if(INKVALE_SANITIZE)
    set(_play_seeds 5)
    set(_play_min 0)
  else()
    set(_play_seeds 16)
    set(_play_min 0.95)
  endif()
  add_test(NAME books_bot_plays_both_books
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/books/play_books.py
      --inkvale $<TARGET_FILE:inkvale> --content ${INKVALE_CONTENT_DIR}
      --compiled ${CMAKE_BINARY_DIR}/content-work --book vlm=velmora --book zql=zenquil
      --seeds ${_play_seeds} --min-coverage ${_play_min} --jobs 6)
  set_tests_properties(books_bot_plays_both_books PROPERTIES TIMEOUT 900 PROCESSORS 6
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_RENDER_DRIVER=software;SDL_AUDIODRIVER=dummy")
endif()

# The whole-book bot plays both books from a clean data folder to the end of episode 5, through
# the start-up, the home screen, the reward and statistics screens, the tickets and the days in
# between; any error line, a run that stops short or a crash fails. Three seeds per book in the
# release build; under the sanitizers one per book keeps the run short.
if(Python3_FOUND)
  if(INKVALE_SANITIZE)
    set(_whole_book_seeds 1)
  else()
    set(_whole_book_seeds 3)
  endif()
  add_test(NAME books_bot_plays_whole_books
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/books/play_whole_books.py
      --inkvale $<TARGET_FILE:inkvale> --book Velmora --book Zenquil
      --seeds ${_whole_book_seeds} --jobs 6)
  set_tests_properties(books_bot_plays_whole_books PROPERTIES TIMEOUT 900 PROCESSORS 6
    LABELS "books;bot"
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_RENDER_DRIVER=software;SDL_AUDIODRIVER=dummy")
endif()
