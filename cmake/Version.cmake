# One version for the whole product: the project version of the top-level
# CMakeLists.txt. This file turns it into a VERSIONINFO resource for each
# Windows binary and into a header (varnex_version.h) that code shows to users.
#
# Include it from a directory whose targets need it, then call
#   varnex_add_version_resource(<target> FILE_DESCRIPTION <text> ORIGINAL_FILENAME <name>)
# Targets of that directory defined after the include also find the header, so
# a resource script can show the version too.

set(VARNEX_PRODUCT_NAME "Varnex Tibetan Keyboard")
set(VARNEX_COMPANY_NAME "The Varnex developers")
set(VARNEX_COPYRIGHT "Copyright (c) 2026 The Varnex developers")
set(VARNEX_VERSION ${PROJECT_VERSION})
# Windows version resources always carry four numbers.
foreach(_part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${_part}}" STREQUAL "")
    set(VARNEX_VERSION_${_part} 0)
  else()
    set(VARNEX_VERSION_${_part} ${PROJECT_VERSION_${_part}})
  endif()
endforeach()

set(VARNEX_VERSION_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/varnex_version.h.in
               ${VARNEX_VERSION_INCLUDE_DIR}/varnex_version.h @ONLY)
include_directories(${VARNEX_VERSION_INCLUDE_DIR})

# Gives <target> the version header and, on Windows, a VERSIONINFO resource
# (the top-level CMakeLists.txt enables the RC language)
# naming the file as ORIGINAL_FILENAME and describing it as FILE_DESCRIPTION.
function(varnex_add_version_resource target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "FILE_DESCRIPTION;ORIGINAL_FILENAME" "")
  if(NOT ARG_FILE_DESCRIPTION OR NOT ARG_ORIGINAL_FILENAME)
    message(FATAL_ERROR "varnex_add_version_resource(${target}) needs FILE_DESCRIPTION and ORIGINAL_FILENAME")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "varnex_add_version_resource(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  target_include_directories(${target} PRIVATE ${VARNEX_VERSION_INCLUDE_DIR})
  if(NOT WIN32)
    return()
  endif()

  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    set(VARNEX_FILE_TYPE VFT_APP)
  elseif(_type STREQUAL "SHARED_LIBRARY" OR _type STREQUAL "MODULE_LIBRARY")
    set(VARNEX_FILE_TYPE VFT_DLL)
  else()
    message(FATAL_ERROR "varnex_add_version_resource(${target}): ${_type} carries no version resource")
  endif()
  get_filename_component(VARNEX_INTERNAL_NAME ${ARG_ORIGINAL_FILENAME} NAME_WE)
  set(VARNEX_FILE_DESCRIPTION ${ARG_FILE_DESCRIPTION})
  set(VARNEX_ORIGINAL_FILENAME ${ARG_ORIGINAL_FILENAME})
  set(_rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_versioninfo.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/versioninfo.rc.in ${_rc} @ONLY)
  target_sources(${target} PRIVATE ${_rc})
endfunction()
