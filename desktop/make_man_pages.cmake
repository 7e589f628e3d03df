# Writes the gzipped manual pages (and the package's change log) into OUT_DIR. The command list of
# mivra-cli.1 is taken from `mivra-cli --hjälp`, so the page lists exactly the
# commands the program has.
# Variables: CLI, SOURCE_DIR, OUT_DIR, VERSION.

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${CLI}" --hjälp OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mivra-cli --hjälp misslyckades (${rc})")
endif()
string(FIND "${help}" "Kommandon:\n" at)
if(at LESS 0)
  message(FATAL_ERROR "mivra-cli --hjälp saknar raden Kommandon:")
endif()
math(EXPR at "${at} + 11")
string(SUBSTRING "${help}" ${at} -1 commands)
string(REGEX REPLACE "\n+$" "" commands "${commands}")
# troff: a backslash is an escape, a hyphen is printed as a minus sign in
# options, and a line may not start with a control character.
string(REPLACE "\\" "\\e" commands "${commands}")
string(REPLACE "-" "\\-" commands "${commands}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" commands "${commands}")
set(MIVRA_COMMANDS "${commands}")
set(MIVRA_VERSION "${VERSION}")

file(MAKE_DIRECTORY "${OUT_DIR}")
configure_file("${SOURCE_DIR}/mivra-cli.1.in" "${OUT_DIR}/mivra-cli.1" @ONLY)
configure_file("${SOURCE_DIR}/mivra.1" "${OUT_DIR}/mivra.1" COPYONLY)
configure_file("${SOURCE_DIR}/textvy.1" "${OUT_DIR}/textvy.1" COPYONLY)
configure_file("${SOURCE_DIR}/changelog" "${OUT_DIR}/changelog" COPYONLY)
foreach(page mivra-cli.1 mivra.1 textvy.1 changelog)
  # -n: no name or time stamp inside, so the same pages give the same bytes.
  execute_process(COMMAND gzip -9nf "${OUT_DIR}/${page}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${page} misslyckades (${rc})")
  endif()
endforeach()
