# Packs the content bundles the game downloads into ${CMAKE_BINARY_DIR}/content, in the storage
# layout (TESTING/android/vlm1, PUBLISHED/android/menuinfo, ...). The game's embedded storage
# reads that folder by default. Until the two books are written, the sample book stands in for
# both of them, with the fixture catalogue and game data.

set(INKVALE_CONTENT_DIR ${CMAKE_BINARY_DIR}/content CACHE PATH "Where the build packs the content bundles")
set(_content_work ${CMAKE_BINARY_DIR}/content-work)
set(_sample ${CMAKE_SOURCE_DIR}/tests/fixtures/sample_book)
set(_fixtures ${CMAKE_SOURCE_DIR}/tests/fixtures/bundles)
file(GLOB _sample_scripts CONFIGURE_DEPENDS ${_sample}/episode*.story)
list(SORT _sample_scripts)

set(_compiled ${_content_work}/sample)
set(_compiled_outputs ${_compiled}/characters.json ${_compiled}/constants.json)
foreach(script IN LISTS _sample_scripts)
  get_filename_component(stem ${script} NAME_WE)
  list(APPEND _compiled_outputs ${_compiled}/${stem}.episode.json)
endforeach()
add_custom_command(
  OUTPUT ${_compiled_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_compiled}
  COMMAND $<TARGET_FILE:inkvale-story> compile --book ${_sample}/sample.book -o ${_compiled} ${_sample_scripts}
  DEPENDS inkvale-story ${_sample}/sample.book ${_sample_scripts}
  COMMENT "Compiling the sample book"
  VERBATIM)

set(_bundles)
foreach(prefix vlm zql)
  set(chapter 0)
  foreach(script IN LISTS _sample_scripts)
    math(EXPR chapter "${chapter} + 1")
    get_filename_component(stem ${script} NAME_WE)
    set(out ${INKVALE_CONTENT_DIR}/TESTING/android/${prefix}${chapter})
    add_custom_command(
      OUTPUT ${out}
      COMMAND $<TARGET_FILE:inkvale-story> pack episode --book ${prefix} --chapter ${chapter}
              --episode ${_compiled}/${stem}.episode.json --characters ${_compiled}/characters.json
              --constants ${_compiled}/constants.json --images ${_sample}/art
              --out ${INKVALE_CONTENT_DIR}
      DEPENDS inkvale-story ${_compiled_outputs}
      COMMENT "Packing ${prefix}${chapter}"
      VERBATIM)
    list(APPEND _bundles ${out})
  endforeach()
endforeach()

set(_menu_out ${INKVALE_CONTENT_DIR}/PUBLISHED/android/menuinfo)
add_custom_command(
  OUTPUT ${_menu_out}
  COMMAND $<TARGET_FILE:inkvale-story> pack menu --catalogue ${_fixtures}/catalogue.json
          --images ${_fixtures}/art --out ${INKVALE_CONTENT_DIR}
  DEPENDS inkvale-story ${_fixtures}/catalogue.json
  COMMENT "Packing menuinfo"
  VERBATIM)
set(_gamedata_out ${INKVALE_CONTENT_DIR}/PUBLISHED/android/gamedata)
add_custom_command(
  OUTPUT ${_gamedata_out}
  COMMAND $<TARGET_FILE:inkvale-story> pack gamedata --source ${_fixtures}/gamedata.json
          --images ${_fixtures}/art --out ${INKVALE_CONTENT_DIR}
  DEPENDS inkvale-story ${_fixtures}/gamedata.json
  COMMENT "Packing gamedata"
  VERBATIM)
list(APPEND _bundles ${_menu_out} ${_gamedata_out})

add_custom_target(content_bundles ALL DEPENDS ${_bundles})
