# Installing: the program and the command line in bin/, the area pictures in share/rainledger/,
# the manual, copyright and changelog in share/doc/rainledger/, the manual pages, the bash
# completion, the desktop entry, the icon and the AppStream metainfo where their readers look for
# them; `cpack -G DEB` packs the same tree as a Debian package.
include(GNUInstallDirs)

set(RL_APP_ID "cn.aqualune.RainLedger")
set(RL_DATA_SUBDIR "${CMAKE_INSTALL_DATADIR}/rainledger")
set(RL_DOC_SUBDIR "${CMAKE_INSTALL_DATADIR}/doc/rainledger")
# The program finds its installed data folder relative to its own folder, so an installed tree
# may be moved to another prefix.
file(RELATIVE_PATH RL_BIN_TO_DATA "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${RL_DATA_SUBDIR}")
file(RELATIVE_PATH RL_BIN_TO_DOC "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${RL_DOC_SUBDIR}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/InstallLayout.h CONTENT
"#pragma once
// Generated: where an installed program finds its data folder, relative to its own folder.
#define RAINLEDGER_BIN_TO_DATA \"/${RL_BIN_TO_DATA}\"
#define RAINLEDGER_BIN_TO_DOC \"/${RL_BIN_TO_DOC}\"
#define RAINLEDGER_APP_ID \"${RL_APP_ID}\"
")

if(TARGET rainledger)
  install(TARGETS rainledger RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS rainledger-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The area pictures folder exists even when no picture ships, so the window has a place to look;
# its README tells how the pictures are named.
install(FILES ${CMAKE_SOURCE_DIR}/resources/res/README DESTINATION ${RL_DATA_SUBDIR}/res)
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright DESTINATION ${RL_DOC_SUBDIR})
# Debian keeps changelogs compressed, reproducibly (no name, no time stamp in the gzip header).
set(RL_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${RL_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/resources/debian/changelog ${RL_CHANGELOG_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/debian/changelog
  VERBATIM)
add_custom_target(rl_changelog ALL DEPENDS ${RL_CHANGELOG_GZ})
install(FILES ${RL_CHANGELOG_GZ} DESTINATION ${RL_DOC_SUBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${RL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${RL_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/${RL_APP_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/desktop/${RL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${RL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_PACKAGE_NAME "rainledger")
set(CPACK_PACKAGE_VENDOR "aqualune")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "澄川汛算通 — storm intensity and rainwater pipe calculator")
# The extended description, in English and Chinese; CPack puts the summary above it.
file(READ ${CMAKE_SOURCE_DIR}/resources/debian/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${RAINLEDGER_MAKER_URL}")
set(CPACK_PACKAGE_CONTACT "RainLedger maintainers <rainledger@aqualune.cn>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The window's Chinese glyphs, and the sheet's font, whose glyphs map back to their characters so
# the text of a PDF sheet copies right; the shared libraries are found by dpkg-shlibdeps. Qt's own
# dialog texts in Chinese come with its translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
