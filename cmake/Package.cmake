# Installation and the Debian package (./kdd package → build/kddprint_<version>_amd64.deb).
# The programs go to bin/, the pristine delivered folder to share/kddprint/delivered;
# an installed program keeps its data in the user's data folder, filled from there
# on first start (kdd::ProgramFolder::locate).
include(GNUInstallDirs)

install(TARGETS kddprint RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(tool kddprint-recognize kddprint-import kddprint-batch kddprint-db)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(DIRECTORY ${KDD_DELIVERED_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kddprint/delivered
        PATTERN "*-wal" EXCLUDE PATTERN "*-shm" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/kddprint.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon the form tool draws into the delivered Image/ folder.
install(FILES ${KDD_DELIVERED_DIR}/Image/kddprint.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# Debian's documentation of the package: the copyright file, the changelog
# (compressed as Debian wants it) and a manual page for every program, made
# from its own --help at build time, so the pages never fall behind.
set(KDD_DEBIAN_DOC ${CMAKE_BINARY_DIR}/debian-doc)
find_program(KDD_GZIP gzip REQUIRED)
find_program(KDD_HELP2MAN help2man REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in ${KDD_DEBIAN_DOC}/changelog @ONLY)
add_custom_command(OUTPUT ${KDD_DEBIAN_DOC}/changelog.gz
                   COMMAND ${KDD_GZIP} -9nf -k ${KDD_DEBIAN_DOC}/changelog
                   DEPENDS ${KDD_DEBIAN_DOC}/changelog
                   COMMENT "changelog.gz")
set(KDD_MANPAGES)
set(kdd_name_kddprint "print courier waybills on pre-printed forms")
set(kdd_name_kddprint-recognize "split address texts into receiver, telephone and address")
set(kdd_name_kddprint-import "import spreadsheet rows into the address book or a batch list")
set(kdd_name_kddprint-batch "print a batch of waybills without a window")
set(kdd_name_kddprint-db "move a shop's data between a data folder and a database server")
foreach(program kddprint kddprint-recognize kddprint-import kddprint-batch kddprint-db)
  if(TARGET ${program})
    set(page ${KDD_DEBIAN_DOC}/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
                       COMMAND ${CMAKE_COMMAND} -E env LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
                               ${KDD_HELP2MAN} --locale=C.UTF-8 --no-info --no-discard-stderr
                               --version-string=${PROJECT_VERSION} --name=${kdd_name_${program}}
                               --output=${page} $<TARGET_FILE:${program}>
                       COMMAND ${KDD_GZIP} -9nf ${page}
                       DEPENDS ${program}
                       COMMENT "manual page ${program}.1"
                       VERBATIM)
    list(APPEND KDD_MANPAGES ${page}.gz)
  endif()
endforeach()
add_custom_target(kdd_debian_doc ALL DEPENDS ${KDD_DEBIAN_DOC}/changelog.gz ${KDD_MANPAGES})
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${KDD_DEBIAN_DOC}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${KDD_MANPAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kddprint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "砚舟软件")
set(CPACK_PACKAGE_CONTACT "砚舟软件 <support@yanzhou-soft.cn>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "砚舟快递打印: print courier waybills on pre-printed forms")
# Debian wants the description's lines within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Fill in sender, receiver, goods and fees over a picture of the courier's
form and print only the typed texts at their calibrated positions; address
book, spreadsheet import, batch printing, address recognition, template
design and calibration, template packages and history.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries found by dpkg-shlibdeps; fonts, the print spooler, the SQLite
# driver plug-in and the Chinese translations are needed at run time too.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6printsupport6, fonts-noto-cjk, fonts-arphic-gbsn00lp, fonts-arphic-uming, "
    "fonts-wqy-microhei, cups-client, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, printer-driver-cups-pdf")
# The database server back end (several packing stations) needs the Qt driver.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")
include(CPack)
