# The header-only library that Debian installs in /usr/include
# (nlohmann-json), for every build, the mingw-w64 ones too. A cross build
# must not search /usr/include as a whole, so the library's own folder is
# linked into a folder of the build tree, which is searched instead.
set(ZARVEL_SYSTEM_HEADERS ${CMAKE_BINARY_DIR}/system-headers)
foreach(library nlohmann)
  if(NOT EXISTS /usr/include/${library})
    message(FATAL_ERROR "/usr/include/${library} is missing: run scripts/install-deps")
  endif()
  file(MAKE_DIRECTORY ${ZARVEL_SYSTEM_HEADERS})
  file(CREATE_LINK /usr/include/${library} ${ZARVEL_SYSTEM_HEADERS}/${library} SYMBOLIC)
endforeach()
add_library(zarvel_system_headers INTERFACE)
target_include_directories(zarvel_system_headers SYSTEM INTERFACE ${ZARVEL_SYSTEM_HEADERS})
