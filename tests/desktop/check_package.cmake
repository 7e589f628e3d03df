# Builds the Debian package and has lintian look at it: no error and no
# warning may be left. Variables: BUILD_DIR, OUT, CPACK, LINTIAN (may be empty),
# VERSION.

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${CPACK}" -G DEB -B "${OUT}" --config "${BUILD_DIR}/CPackConfig.cmake"
                WORKING_DIRECTORY "${BUILD_DIR}" OUTPUT_VARIABLE log ERROR_VARIABLE log
                RESULT_VARIABLE rc)
set(deb "${OUT}/mivra_${VERSION}_amd64.deb")
if(NOT rc EQUAL 0 OR NOT EXISTS "${deb}")
  message(FATAL_ERROR "cpack -G DEB failed (${rc}):\n${log}")
endif()

execute_process(COMMAND dpkg-deb --field "${deb}" Depends OUTPUT_VARIABLE depends)
foreach(needed libqt6widgets6 qt6-qpa-plugins libzip4 libc6)
  if(NOT depends MATCHES "${needed}")
    message(FATAL_ERROR "the package does not depend on ${needed}: ${depends}")
  endif()
endforeach()

if(LINTIAN)
  execute_process(COMMAND "${LINTIAN}" --fail-on error,warning "${deb}"
                  OUTPUT_VARIABLE tags ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lintian:\n${tags}")
  endif()
endif()
file(REMOVE_RECURSE "${OUT}")
