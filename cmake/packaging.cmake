# What gets installed besides the dialog programs, and the packages made of
# it with cpack:
#   Linux build folder:  cpack -G DEB  ->  zarvel_<version>_<arch>.deb
#   win32 build folder:  cpack -G ZIP  ->  Zarvel-<version>-win32.zip (in a UTF-8
#                        locale, for the guide's Chinese name)
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS Zarvel zarvel-cli RUNTIME DESTINATION .)
  # With CR LF and a byte-order mark (app/win32/CMakeLists.txt).
  install(FILES ${ZARVEL_README_TXT} ${ZARVEL_LICENSE_TXT} ${ZARVEL_GUIDE_TXT} DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(ZARVEL_WINDOWS_ARCH win32)
  else()
    set(ZARVEL_WINDOWS_ARCH win64)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "Zarvel-${PROJECT_VERSION}-${ZARVEL_WINDOWS_ARCH}")
else()
  install(TARGETS zarvel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The man pages, each made from one Markdown source by go-md2man: the
  # source with its title line (name, section, date, version) put first.
  find_program(GO_MD2MAN go-md2man)
  if(GO_MD2MAN)
    string(TIMESTAMP ZARVEL_MAN_DATE "%Y-%m-%d" UTC)
    set(ZARVEL_MAN_PAGES)
    foreach(page zarvel-cli:cli zarvel:zarvel)
      string(REPLACE ":" ";" parts ${page})
      list(GET parts 0 name)
      list(GET parts 1 source)
      set(source ${CMAKE_SOURCE_DIR}/docs/${source}.md)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
      string(TOUPPER ${name} title)
      file(READ ${source} body)
      set(markdown ${CMAKE_BINARY_DIR}/man/${name}.1.md)
      set(text "% ${title} 1 \"${ZARVEL_MAN_DATE}\" \"Zarvel ${PROJECT_VERSION}\" \"User Commands\"\n\n${body}")
      if(EXISTS ${markdown})
        file(READ ${markdown} before)
      endif()
      if(NOT "${before}" STREQUAL "${text}")
        file(WRITE ${markdown} "${text}")
      endif()
      set(page_file ${CMAKE_BINARY_DIR}/man/${name}.1)
      add_custom_command(
        OUTPUT ${page_file}.gz
        COMMAND ${GO_MD2MAN} -in ${markdown} -out ${page_file}
        COMMAND gzip -9 -n -k -f ${page_file}
        DEPENDS ${markdown}
        COMMENT "Writing the man page ${name}.1 from docs")
      list(APPEND ZARVEL_MAN_PAGES ${page_file}.gz)
    endforeach()
    add_custom_target(zarvel_man_pages ALL DEPENDS ${ZARVEL_MAN_PAGES})
    install(FILES ${ZARVEL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    # Building needs no man page; an install or a package without them is
    # incomplete, and fails.
    message(STATUS "go-md2man not found: no man pages, and cmake --install and cpack fail "
                   "(bash scripts/install-deps package installs it)")
    install(CODE "message(FATAL_ERROR \"go-md2man was not found when this build was configured: \"
                          \"the man pages cannot be installed. Install it (bash scripts/install-deps \"
                          \"package) and configure again.\")")
  endif()

  # zarvel-cli's catalogues (app/cli), where it looks for them.
  if(TARGET zarvel_cli_catalogues)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/share/locale/ DESTINATION ${CMAKE_INSTALL_LOCALEDIR})
  endif()

  # What a Debian package carries besides the programs: the licence in
  # machine-readable form, the changelog, the AppStream metadata and the
  # operator's guide.
  set(ZARVEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zarvel)
  set(ZARVEL_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(
    OUTPUT ${ZARVEL_CHANGELOG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/res/changelog > ${ZARVEL_CHANGELOG}
    DEPENDS ${CMAKE_SOURCE_DIR}/res/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(zarvel_changelog ALL DEPENDS ${ZARVEL_CHANGELOG})
  install(FILES ${CMAKE_SOURCE_DIR}/res/copyright ${ZARVEL_CHANGELOG}
          "${CMAKE_SOURCE_DIR}/docs/zh_CN/使用说明.md" DESTINATION ${ZARVEL_DOC_DIR})
  install(FILES ${CMAKE_SOURCE_DIR}/res/example.zarvel.zarvel.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The shipped programs resolve their symbols at start (lintian's
  # hardening-no-bindnow).
  foreach(program zarvel zarvel-cli)
    if(TARGET ${program})
      target_link_options(${program} PRIVATE -Wl,-z,relro,-z,now)
    endif()
  endforeach()

  # Stripped as Debian strips what it ships (dh_strip): also without the
  # .comment and .note sections (lintian's binary-has-unneeded-section).
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program zarvel zarvel-cli)
        set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
        if(EXISTS \"\${file}\")
          execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                  --remove-section=.note \"\${file}\" COMMAND_ERROR_IS_FATAL ANY)
        endif()
      endforeach()
    endif()")

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Besides the libraries: the stop icon of the error box, the font the
  # dialog draws its Chinese texts in (app/wx/cjk_font.h), the MIME database
  # for *.nc, wxWidgets' translations of the stock buttons, and cairo, which
  # zarvel-cli loads when it draws a PNG picture (picture/cairo_library.h).
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "adwaita-icon-theme, fonts-wqy-microhei, shared-mime-info, wx3.2-i18n, libcairo2")
  # The C library's Chinese causes of file errors, for zarvel-cli under zh_CN.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libc-l10n")
  set(CPACK_PACKAGE_DESCRIPTION "Zarvel rewrites CNC programs (G-code, .nc) without their tool
lifts: a rapid Z move to the safe height whose next line begins with Z. It
can also drop the tool-parameter comment line. The package holds the dialog
program zarvel and the command-line program zarvel-cli.")
endif()

set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME zarvel)
set(CPACK_PACKAGE_VENDOR "Zarvel")
set(CPACK_PACKAGE_CONTACT "Zarvel developers <support@zarvel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "removes the tool lifts from CNC programs")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://zarvel.example")
include(CPack)
