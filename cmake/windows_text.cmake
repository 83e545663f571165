# Text files for Windows: CR LF line ends and a UTF-8 byte-order mark, so
# that every Notepad, Windows 7's too, shows their lines and their Chinese.
#
# Included, it defines zarvel_windows_text(SOURCE OUTPUT), a build rule that
# makes OUTPUT from SOURCE; run as a script (cmake -DIN=... -DOUT=... -P),
# it makes one file.
if(CMAKE_SCRIPT_MODE_FILE)
  string(ASCII 239 187 191 bom)
  file(READ "${IN}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${OUT}" "${bom}${text}")
  return()
endif()

set(ZARVEL_WINDOWS_TEXT_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(zarvel_windows_text source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${output} -P ${ZARVEL_WINDOWS_TEXT_SCRIPT}
    DEPENDS ${source} ${ZARVEL_WINDOWS_TEXT_SCRIPT}
    COMMENT "Making ${output} for Windows"
    VERBATIM)
endfunction()
