# Packs the content bundles the game downloads into ${CMAKE_BINARY_DIR}/content, in the storage
# layout (TESTING/android/vlm1..5 and zql1..5, PUBLISHED/android/menuinfo and gamedata). The
# game's embedded storage reads that folder by default.
#
# Every SVG is rasterised once, by its own command, so ninja spreads them over the cores and a
# changed picture redraws only itself; the packer then reads ready PNGs and keeps those an
# episode uses. A content error (a script, a missing picture) fails the build with file and line.
#
# The sample book is packed the same way into content-sample, with the fixture catalogue and
# game data, for the tests that know its exact contents.

set(INKVALE_CONTENT_DIR ${CMAKE_BINARY_DIR}/content CACHE PATH "Where the build packs the content bundles")
set(INKVALE_SAMPLE_CONTENT_DIR ${CMAKE_BINARY_DIR}/content-sample)
set(_content_work ${CMAKE_BINARY_DIR}/content-work)
find_program(INKVALE_RSVG_CONVERT rsvg-convert)
if(NOT INKVALE_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is needed to draw the books' art (Debian package librsvg2-bin)")
endif()

# Rasterises every <id>.svg of src into dst/<id>.png (PNGs are copied); the outputs go to var.
function(inkvale_rasterise src dst var)
  file(GLOB svgs CONFIGURE_DEPENDS ${src}/*.svg)
  file(GLOB pngs CONFIGURE_DEPENDS ${src}/*.png)
  set(outputs)
  foreach(svg IN LISTS svgs)
    get_filename_component(stem ${svg} NAME_WE)
    set(png ${dst}/${stem}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dst}
      COMMAND ${INKVALE_RSVG_CONVERT} --format=png --output ${png} ${svg}
      DEPENDS ${svg}
      VERBATIM)
    list(APPEND outputs ${png})
  endforeach()
  foreach(file IN LISTS pngs)
    get_filename_component(name ${file} NAME)
    add_custom_command(
      OUTPUT ${dst}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${dst}/${name}
      DEPENDS ${file}
      VERBATIM)
    list(APPEND outputs ${dst}/${name})
  endforeach()
  set(${var} ${outputs} PARENT_SCOPE)
endfunction()

# Compiles one book's scripts and packs its episodes as <prefix>1..N into out, for each of the
# prefixes given; the bundle paths go to var.
function(inkvale_pack_book name book_file scripts_dir art_dir prefixes out var)
  file(GLOB scripts CONFIGURE_DEPENDS ${scripts_dir}/episode*.story)
  list(SORT scripts COMPARE NATURAL)
  set(compiled ${_content_work}/${name})
  set(compiled_outputs ${compiled}/characters.json ${compiled}/constants.json)
  foreach(script IN LISTS scripts)
    get_filename_component(stem ${script} NAME_WE)
    list(APPEND compiled_outputs ${compiled}/${stem}.episode.json)
  endforeach()
  add_custom_command(
    OUTPUT ${compiled_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compiled}
    COMMAND $<TARGET_FILE:inkvale-story> compile --book ${book_file} --art ${art_dir} -o ${compiled} ${scripts}
    DEPENDS inkvale-story ${book_file} ${scripts}
    COMMENT "Compiling ${name}"
    VERBATIM)
  inkvale_rasterise(${art_dir} ${_content_work}/${name}-art pngs)
  set(bundles)
  foreach(prefix IN LISTS prefixes)
    set(chapter 0)
    foreach(script IN LISTS scripts)
      math(EXPR chapter "${chapter} + 1")
      get_filename_component(stem ${script} NAME_WE)
      set(bundle ${out}/TESTING/android/${prefix}${chapter})
      add_custom_command(
        OUTPUT ${bundle}
        COMMAND $<TARGET_FILE:inkvale-story> pack episode --book ${prefix} --chapter ${chapter}
                --episode ${compiled}/${stem}.episode.json --characters ${compiled}/characters.json
                --constants ${compiled}/constants.json --images ${_content_work}/${name}-art
                --out ${out}
        DEPENDS inkvale-story ${compiled_outputs} ${pngs}
        COMMENT "Packing ${prefix}${chapter} (${name})"
        VERBATIM)
      list(APPEND bundles ${bundle})
    endforeach()
  endforeach()
  set(${var} ${bundles} PARENT_SCOPE)
endfunction()

# Packs menuinfo and gamedata from a catalogue and a game data file with their art folders.
function(inkvale_pack_home name catalogue catalogue_art gamedata gamedata_art out var)
  inkvale_rasterise(${catalogue_art} ${_content_work}/${name}-catalogue-art menu_pngs)
  inkvale_rasterise(${gamedata_art} ${_content_work}/${name}-gamedata-art data_pngs)
  set(menu ${out}/PUBLISHED/android/menuinfo)
  add_custom_command(
    OUTPUT ${menu}
    COMMAND $<TARGET_FILE:inkvale-story> pack menu --catalogue ${catalogue}
            --images ${_content_work}/${name}-catalogue-art --out ${out}
    DEPENDS inkvale-story ${catalogue} ${menu_pngs}
    COMMENT "Packing menuinfo (${name})"
    VERBATIM)
  set(data ${out}/PUBLISHED/android/gamedata)
  add_custom_command(
    OUTPUT ${data}
    COMMAND $<TARGET_FILE:inkvale-story> pack gamedata --source ${gamedata}
            --images ${_content_work}/${name}-gamedata-art --out ${out}
    DEPENDS inkvale-story ${gamedata} ${data_pngs}
    COMMENT "Packing gamedata (${name})"
    VERBATIM)
  set(${var} ${menu} ${data} PARENT_SCOPE)
endfunction()

set(_books ${CMAKE_SOURCE_DIR}/books)
inkvale_pack_book(velmora ${_books}/velmora/velmora.book ${_books}/velmora ${_books}/art/velmora
                  vlm ${INKVALE_CONTENT_DIR} _velmora_bundles)
inkvale_pack_book(zenquil ${_books}/zenquil/zenquil.book ${_books}/zenquil ${_books}/art/zenquil
                  zql ${INKVALE_CONTENT_DIR} _zenquil_bundles)
inkvale_pack_home(books ${_books}/catalogue/catalogue.json ${_books}/catalogue/art
                  ${_books}/gamedata/gamedata.json ${_books}/gamedata/art ${INKVALE_CONTENT_DIR}
                  _home_bundles)
# The bundle paths, in play order, for the tests that play the books.
set(INKVALE_VELMORA_BUNDLES ${_velmora_bundles})
set(INKVALE_ZENQUIL_BUNDLES ${_zenquil_bundles})

set(_sample ${CMAKE_SOURCE_DIR}/tests/fixtures/sample_book)
set(_fixtures ${CMAKE_SOURCE_DIR}/tests/fixtures/bundles)
inkvale_pack_book(sample ${_sample}/sample.book ${_sample} ${_sample}/art "vlm;zql"
                  ${INKVALE_SAMPLE_CONTENT_DIR} _sample_bundles)
inkvale_pack_home(sample ${_fixtures}/catalogue.json ${_fixtures}/art ${_fixtures}/gamedata.json
                  ${_fixtures}/art ${INKVALE_SAMPLE_CONTENT_DIR} _sample_home_bundles)

add_custom_target(content_bundles ALL
  DEPENDS ${_velmora_bundles} ${_zenquil_bundles} ${_home_bundles} ${_sample_bundles}
          ${_sample_home_bundles})

# The books' looping sounds (made by books/sound/make_sounds.sh) go beside the game.
file(GLOB _book_sounds CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/books/sound/*.ogg)
set(_sound_outputs)
foreach(sound IN LISTS _book_sounds)
  get_filename_component(name ${sound} NAME)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/sounds/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${sound} ${CMAKE_BINARY_DIR}/sounds/${name}
    DEPENDS ${sound}
    VERBATIM)
  list(APPEND _sound_outputs ${CMAKE_BINARY_DIR}/sounds/${name})
endforeach()
add_custom_target(book_sounds ALL DEPENDS ${_sound_outputs})
