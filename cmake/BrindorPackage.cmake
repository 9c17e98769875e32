# The Debian package, made by CPack from the install rules (cpack -G DEB in
# the build folder, or the target "package"): the programs, the sample
# tables, the menu entry, the AppStream description, the icons and the manual
# pages under /usr (the generator's own prefix). dpkg-shlibdeps finds the
# libraries the programs link, which is all they need to run (Debian's
# libqt6gui6 holds the xcb platform plugin); what they load or use without
# needing it is recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindor)
set(CPACK_PACKAGE_VENDOR "The Brindor developers")
set(CPACK_PACKAGE_CONTACT "The Brindor developers <brindor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "visual SQL SELECT designer over Paradox and dBASE tables")
# The summary is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Brindor designs SELECT statements over a database alias: a folder of\n\
Paradox and dBASE tables, or a schema on a PostgreSQL server. Links between\n\
the tables' fields are drawn in its link editor; tables, conditions and the\n\
fields to view and sort are picked in its query designer, which runs the\n\
statement and saves it by name. The tools brindor-table and brindor-query\n\
print a table or a statement's result as CSV for scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libpq is opened when a server alias is first used; the fonts are the
# stand-ins of the windows' designed fonts. Without them folder aliases work
# and the windows are drawn in other fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpq5, fonts-dejavu-core, fonts-liberation, culmus, fonts-urw-base35")
set(CPACK_STRIP_FILES ON)
# The source archive (target "package_source"): the checkout without git's
# folder and without the build folders at its top.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME brindor-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git(/|$)" "^${PROJECT_SOURCE_DIR}/build[^/]*/" "\\\\.deb$")
include(CPack)
