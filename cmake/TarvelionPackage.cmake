# What a package installs, and the Debian package itself: cmake --build build --target package
# makes tarvelion_VERSION_ARCH.deb from this build (a Release build for one to hand out).

set(dist ${CMAKE_SOURCE_DIR}/dist)
set(dist_out ${CMAKE_BINARY_DIR}/dist)
set(data_dir ${CMAKE_INSTALL_DATADIR}/tarvelion)

# The programs, and the files they look for in share/tarvelion.
install(TARGETS tarvelion tarvelion-db RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/db/schema.sql ${CMAKE_SOURCE_DIR}/src/reports/client_card.fr3
    DESTINATION ${data_dir})

# The desktop entry starts the program from the PATH; the build's own entry names the build.
file(READ ${CMAKE_SOURCE_DIR}/src/app/icons/tarvelion.desktop.in desktop_entry)
string(REPLACE "@TARVELION_PROGRAM_DIR@/tarvelion" "tarvelion" desktop_entry "${desktop_entry}")
string(REGEX REPLACE "Path=[^\n]*\n" "" desktop_entry "${desktop_entry}")
file(GENERATE OUTPUT ${dist_out}/tarvelion.desktop CONTENT "${desktop_entry}")
install(FILES ${dist_out}/tarvelion.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/src/app/icons/tarvelion.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${dist}/org.tarvelion.Tarvelion.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages (their headers name the version) and the changelog are installed compressed,
# without a time stamp inside, so the same sources give the same package.
configure_file(${dist}/tarvelion.1.in ${dist_out}/tarvelion.1 @ONLY)
configure_file(${dist}/tarvelion-db.1.in ${dist_out}/tarvelion-db.1 @ONLY)
configure_file(${dist}/changelog ${dist_out}/changelog COPYONLY)
set(compressed)
foreach(source tarvelion.1 tarvelion-db.1 changelog)
    add_custom_command(OUTPUT ${dist_out}/${source}.gz
        COMMAND gzip -9 -n -c ${dist_out}/${source} > ${dist_out}/${source}.gz
        DEPENDS ${dist_out}/${source}
        VERBATIM)
    list(APPEND compressed ${dist_out}/${source}.gz)
endforeach()
add_custom_target(tarvelion_dist_files ALL DEPENDS ${compressed})
install(FILES ${dist_out}/tarvelion.1.gz ${dist_out}/tarvelion-db.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${dist}/copyright ${dist_out}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvelion)

# The programs keep their relocation tables read-only once loaded.
target_link_options(tarvelion PRIVATE LINKER:-z,relro,-z,now)
target_link_options(tarvelion-db PRIVATE LINKER:-z,relro,-z,now)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelion)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarvelion")
set(CPACK_PACKAGE_CONTACT "Tarvelion maintainers <maintainers@tarvelion.example>"
    CACHE STRING "The Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "front desk and administration of a fitness centre")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarvelion keeps the register of a fitness centre's clients with their money\n"
    "deposits, the catalogue of rooms, services and service packets, payments and\n"
    "sales, check-in and check-out at the front desk, pass cards with a barcode, a\n"
    "service-use report and the operators' accounts. Its texts are Russian.\n"
    "\n"
    "The data lives in one Firebird 3 database, a local file opened by the embedded\n"
    "engine or a database on a Firebird server shared by several desks. The tool\n"
    "tarvelion-db creates, fills, backs up and restores databases.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps; what they load at run time is
# named here: the Firebird driver of Qt, the embedded engine, Qt's Russian texts, the SVG
# image plugin (the icons), the icon theme and the fonts of the pass card.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-ibase, firebird3.0-server-core, \
qt6-translations-l10n, libqt6svg6, adwaita-icon-theme, fonts-liberation, fonts-wine, \
fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
