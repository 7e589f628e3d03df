# Installs the build into an empty prefix and checks the tree: every file in
# its place under the usual layout, nothing else, the programs runnable from
# there, and the desktop files saying what the desktop needs to know.
# Variables: BUILD_DIR, PREFIX, SANITIZED.

cmake_minimum_required(VERSION 3.25)

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc})")
endif()

set(expected
    bin/mivra
    bin/mivra-cli
    bin/textvy
    share/applications/se.mivra.Mivra.desktop
    share/applications/se.mivra.Textvy.desktop
    share/doc/mivra/changelog.gz
    share/doc/mivra/copyright
    share/icons/hicolor/scalable/apps/se.mivra.Mivra.svg
    share/icons/hicolor/scalable/apps/se.mivra.Textvy.svg
    share/man/man1/mivra-cli.1.gz
    share/man/man1/mivra.1.gz
    share/man/man1/textvy.1.gz
    share/metainfo/se.mivra.Mivra.metainfo.xml
    share/mime/packages/mivra-bok.xml
    share/mivra/handbok/mivra.htm
    share/mivra/mivra_qt_sv.qm)
file(GLOB_RECURSE found RELATIVE "${PREFIX}" "${PREFIX}/*")
# The desktop's caches that the install step rebuilt are checked below.
list(FILTER found EXCLUDE REGEX "^share/mime/[^/]+$|^share/mime/application/")
list(FILTER found EXCLUDE REGEX "^share/applications/mimeinfo.cache$")
list(SORT found)
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n  " found_lines "${found}")
  string(REPLACE ";" "\n  " expected_lines "${expected}")
  fail("installed tree differs.\nexpected:\n  ${expected_lines}\nfound:\n  ${found_lines}")
endif()

foreach(program mivra mivra-cli textvy)
  execute_process(COMMAND test -x "${PREFIX}/bin/${program}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("bin/${program} is not executable")
  endif()
endforeach()

# The desktop opens a ledger by running Mivra with its path.
file(STRINGS "${PREFIX}/share/applications/se.mivra.Mivra.desktop" entry)
foreach(line "Exec=mivra %f" "Icon=se.mivra.Mivra" "Categories=Office;Finance;"
             "MimeType=application/x-mivra-bok;")
  if(NOT line IN_LIST entry)
    fail("se.mivra.Mivra.desktop lacks the line ${line}")
  endif()
endforeach()

# Installing outside a package registers the file type and the programs that
# open it, so a double-click on a ledger starts Mivra. The type is known by
# name and by the ledger's first bytes, which are Windows-1252: the escaped ö
# must reach the compiled magic as the byte F6.
find_program(UPDATE_MIME update-mime-database)
if(UPDATE_MIME)
  set(mime "${PREFIX}/share/mime")
  if(NOT EXISTS "${mime}/application/x-mivra-bok.xml")
    fail("the install step did not register the .bok type (update-mime-database)")
  endif()
  file(READ "${mime}/globs2" globs)
  if(NOT globs MATCHES "application/x-mivra-bok:\\*\\.bok")
    fail("the file type has no *.bok glob")
  endif()
  file(READ "${mime}/magic" magic HEX)
  # ">0=" then the length 15 and "Mivra bokf\xF6ring"
  if(NOT magic MATCHES "3e303d000f4d6976726120626f6b66f672696e67")
    fail("the compiled magic does not hold the ledger's identification text")
  endif()
endif()
find_program(UPDATE_DESKTOP update-desktop-database)
if(UPDATE_DESKTOP)
  set(cache "${PREFIX}/share/applications/mimeinfo.cache")
  if(NOT EXISTS "${cache}")
    fail("the install step did not run update-desktop-database")
  endif()
  file(STRINGS "${cache}" handlers REGEX "^application/x-mivra-bok=")
  if(NOT handlers MATCHES "se\\.mivra\\.Mivra\\.desktop")
    fail("mimeinfo.cache does not give .bok files to Mivra: ${handlers}")
  endif()
endif()

# The installed programs run from the prefix. A sanitizer build's programs
# are run by the tests of their own; here they would only report the desktop
# libraries' leaks.
if(SANITIZED)
  return()
endif()
execute_process(COMMAND "${PREFIX}/bin/mivra-cli" --hjälp OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT help MATCHES "Kommandon:")
  fail("the installed mivra-cli --hjälp failed (${rc})")
endif()
if(EXISTS "${PREFIX}/bin/textvy")
  file(WRITE "${PREFIX}/check.txt" "Saldolista\r\n")
  execute_process(COMMAND "${PREFIX}/bin/textvy" --pdf "${PREFIX}/check.txt" "${PREFIX}/check.pdf"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${PREFIX}/check.pdf")
    fail("the installed textvy --pdf failed (${rc})")
  endif()
  file(REMOVE "${PREFIX}/check.txt" "${PREFIX}/check.pdf")
endif()
