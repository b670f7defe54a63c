# Installation and the Debian package (./kdd package → build/kddprint_<version>_amd64.deb).
# The programs go to bin/, the pristine delivered folder to share/kddprint/delivered;
# an installed program keeps its data in the user's data folder, filled from there
# on first start (kdd::ProgramFolder::locate).
include(GNUInstallDirs)

install(TARGETS kddprint RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(tool kddprint-recognize kddprint-import kddprint-batch)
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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kddprint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "砚舟软件")
set(CPACK_PACKAGE_CONTACT "砚舟软件 <support@yanzhou-soft.cn>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "砚舟快递打印: print courier waybills on pre-printed forms")
set(CPACK_PACKAGE_DESCRIPTION "Fill in sender, receiver, goods and fees over a picture of the courier's
form and print only the typed texts at their calibrated positions; address book,
spreadsheet import, batch printing, address recognition, template design and
calibration, template packages and history.")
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
include(CPack)
