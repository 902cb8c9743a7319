# cmake -P script of the 64-bit build's target parts32: configures the 32-bit
# build tree if it is not configured yet (with the settings of the preset
# windows-x86), builds TARGETS there and copies FILES from its bin/ into
# DESTINATION. TARGETS and FILES are comma-separated; a file NAME:COPY is
# copied as COPY.
foreach(_var SOURCE_DIR BINARY_DIR TARGETS FILES DESTINATION)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "build_parts32.cmake needs -D${_var}=...")
  endif()
endforeach()

string(REPLACE "," ";" TARGETS "${TARGETS}")
string(REPLACE "," ";" FILES "${FILES}")

if(NOT EXISTS ${BINARY_DIR}/CMakeCache.txt)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G "Unix Makefiles"
            --toolchain ${SOURCE_DIR}/cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
    RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "configuring the 32-bit build in ${BINARY_DIR} failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel 4 --target ${TARGETS}
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "building ${TARGETS} in ${BINARY_DIR} failed")
endif()
# A file given as NAME:COPY is copied under the name COPY.
foreach(_file ${FILES})
  string(REPLACE ":" ";" _names "${_file}")
  list(GET _names 0 _from)
  list(GET _names -1 _to)
  file(COPY_FILE ${BINARY_DIR}/bin/${_from} ${DESTINATION}/${_to} ONLY_IF_DIFFERENT)
endforeach()
