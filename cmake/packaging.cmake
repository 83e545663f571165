# What gets installed besides the dialog programs, and the packages made of
# it with cpack:
#   Linux build folder:  cpack -G DEB  ->  zarvel_<version>_<arch>.deb
#   win32 build folder:  cpack -G ZIP  ->  Zarvel-<version>-win32.zip
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS Zarvel zarvel-cli RUNTIME DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/res/README-windows.txt DESTINATION . RENAME README.txt)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(ZARVEL_WINDOWS_ARCH win32)
  else()
    set(ZARVEL_WINDOWS_ARCH win64)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "Zarvel-${PROJECT_VERSION}-${ZARVEL_WINDOWS_ARCH}")
else()
  install(TARGETS zarvel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # zarvel-cli.1, made from its --help and --version by help2man.
  find_program(HELP2MAN help2man)
  if(HELP2MAN)
    set(ZARVEL_MAN_PAGE ${CMAKE_BINARY_DIR}/man/zarvel-cli.1)
    add_custom_command(
      OUTPUT ${ZARVEL_MAN_PAGE}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${HELP2MAN} --no-info --section=1
              "--name=remove the tool lifts from CNC programs"
              --output=${ZARVEL_MAN_PAGE} $<TARGET_FILE:zarvel-cli>
      COMMAND gzip -9 -n -f ${ZARVEL_MAN_PAGE}
      DEPENDS zarvel-cli
      COMMENT "Writing the man page zarvel-cli.1 with help2man")
    add_custom_target(zarvel_man_page ALL DEPENDS ${ZARVEL_MAN_PAGE}.gz)
    install(FILES ${ZARVEL_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    message(WARNING "help2man not found: no man page for zarvel-cli")
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Besides the libraries: the stop icon of the error box, a font for the
  # Chinese texts, the MIME database for *.nc, and wxWidgets' translations
  # of the stock buttons.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "adwaita-icon-theme, fonts-wqy-zenhei | fonts-noto-cjk, shared-mime-info, wx3.2-i18n")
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
