# Writes the bytes of INPUT as a C++ array named NAME into OUTPUT:
#   cmake -DINPUT=icon.png -DOUTPUT=icon.h -DNAME=kIcon -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
  "// Generated from ${source} at build time; do not edit.\n"
  "#pragma once\n\n"
  "namespace zarvel {\n\n"
  "inline constexpr unsigned char ${NAME}[] = {\n    ${bytes}\n};\n\n"
  "}  // namespace zarvel\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
