# zarvel_library(NAME folder SOURCES ... [USES lib ...] [PLATFORM_SOURCES_POSIX ...]
#                [PLATFORM_SOURCES_WIN32 ...])
# One room of the code: a static library over one folder whose headers are
# public, using only the rooms it names, so that an include that runs the
# wrong way fails the build. Platform code lives in the folder's posix/ and
# win32/ subfolders.
function(zarvel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES;POSIX;WIN32" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(WIN32)
    target_sources(${name} PRIVATE ${ARG_WIN32})
  else()
    target_sources(${name} PRIVATE ${ARG_POSIX})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_USES)
    target_link_libraries(${name} PUBLIC ${ARG_USES})
  endif()
  if(WIN32)
    target_compile_definitions(${name} PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  endif()
endfunction()
