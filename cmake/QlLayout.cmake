# Where the programs are installed, and what every program knows about its build.
include(GNUInstallDirs)
set(QL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/qingluan)
# The programs look their data up relative to themselves, so a package works from any prefix
# (also unpacked where no package manager put it).
file(RELATIVE_PATH QL_DATA_FROM_PROGRAMS ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/qingluan)
configure_file(${CMAKE_CURRENT_LIST_DIR}/buildinfo.h.in ${PROJECT_BINARY_DIR}/generated/buildinfo.h @ONLY)
add_library(qingluan_buildinfo INTERFACE)
target_include_directories(qingluan_buildinfo INTERFACE ${PROJECT_BINARY_DIR}/generated)
