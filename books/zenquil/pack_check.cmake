# Zenquil's content from sources to bundles, the way the build would make them:
#   cmake -DTOOL=<inkvale-story> -DSRC=<source dir> -DOUT=<scratch dir> -P pack_check.cmake
# Every image the book lists must have its picture; the five episodes compile and pack; the
# home catalogue and the game data pack. Any failure fails the test.

foreach(var TOOL SRC OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "pack_check.cmake needs -D${var}=...")
  endif()
endforeach()
set(book ${SRC}/books/zenquil)
set(art ${SRC}/books/art/zenquil)
file(REMOVE_RECURSE ${OUT})

# The book's art lines name the pictures the checker accepts; each must exist as <id>.svg.
file(STRINGS ${book}/zenquil.book art_lines REGEX "^art:")
set(missing "")
foreach(line IN LISTS art_lines)
  string(REGEX REPLACE "^art:[ ]*" "" line "${line}")
  string(REPLACE "," ";" items "${line}")
  foreach(item IN LISTS items)
    string(STRIP "${item}" item)
    if(item MATCHES "^([0-9]+)\\.\\.([0-9]+)$")
      set(first ${CMAKE_MATCH_1})
      set(last ${CMAKE_MATCH_2})
    else()
      set(first ${item})
      set(last ${item})
    endif()
    foreach(id RANGE ${first} ${last})
      if(NOT EXISTS ${art}/${id}.svg AND NOT EXISTS ${art}/${id}.png)
        list(APPEND missing ${id})
      endif()
    endforeach()
  endforeach()
endforeach()
if(missing)
  message(FATAL_ERROR "the book lists images with no picture in ${art}: ${missing}")
endif()

function(run what)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}${err}")
  endif()
endfunction()

set(scripts "")
foreach(n RANGE 1 5)
  list(APPEND scripts ${book}/episode${n}.story)
endforeach()
run("compile" compile -o ${OUT}/compiled ${scripts})
foreach(n RANGE 1 5)
  run("pack episode ${n}" pack episode --book zql --chapter ${n}
      --episode ${OUT}/compiled/episode${n}.episode.json --characters ${OUT}/compiled/characters.json
      --constants ${OUT}/compiled/constants.json --images ${art} --out ${OUT}/content)
  run("inspect episode ${n}" pack inspect ${OUT}/content/TESTING/android/zql${n})
endforeach()
run("pack menu" pack menu --catalogue ${SRC}/books/catalogue/catalogue.json
    --images ${SRC}/books/catalogue/art --out ${OUT}/content)
run("inspect menu" pack inspect ${OUT}/content/PUBLISHED/android/menuinfo)
run("pack gamedata" pack gamedata --source ${SRC}/books/gamedata/gamedata.json
    --images ${SRC}/books/gamedata/art --out ${OUT}/content)
run("inspect gamedata" pack inspect ${OUT}/content/PUBLISHED/android/gamedata)
