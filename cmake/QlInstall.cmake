# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it.
set(ql_programs)
foreach(target qingluan qingluan-cli qingluan-drawsim qingluan-gateway)
  if(TARGET ${target})
    list(APPEND ql_programs ${target})
  endif()
endforeach()
install(TARGETS ${ql_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The data the programs find beside their installed folder (src/engine/files/installeddata.h).
if(TARGET qingluan-gateway)
  install(DIRECTORY servers/gateway/site/ DESTINATION ${QL_INSTALL_DATADIR}/site)
endif()
if(TARGET qingluan-drawsim)
  install(FILES data/draws/cqssc-history.txt data/draws/jxssc-history.txt data/draws/cqssc-2019.txt
                data/draws/SOURCE.md
          DESTINATION ${QL_INSTALL_DATADIR}/draws)
endif()

set(ql_app_id net.qingluan.Qingluan)
if(TARGET qingluan)
  install(FILES packaging/${ql_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES packaging/${ql_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES packaging/icons/qingluan.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES packaging/icons/${size}/qingluan.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

if(TARGET qingluan-gateway)
  install(FILES packaging/qingluan-gateway.service DESTINATION lib/systemd/system)
endif()

set(CPACK_PACKAGE_NAME qingluan)
set(CPACK_PACKAGE_VENDOR "青鸾计划通")
set(CPACK_PACKAGE_CONTACT "qingluan developers <qingluan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "青鸾计划通: 时时彩 plans, formula search and draw watching")
set(CPACK_PACKAGE_DESCRIPTION
  "The desktop program qingluan loads the draw history of 重庆时时彩 and 江西时时彩, turns formulas \
into plans and replays them over the history, searches formulas and watches for new draws. \
qingluan-cli is the same engine without windows; qingluan-drawsim stands in for the public draw \
sources with bundled real histories; qingluan-gateway is the maker's server, with a systemd unit \
that is installed but not enabled.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not bring: a font that has the Chinese texts (without one every caption
# shows boxes). shlibdeps adds the libraries (the web engine's helper process with them).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
# Links open in the desktop's web browser through xdg-open, and https is checked against the
# system's certificates; the program runs without either, and says so when a link opens nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
include(CPack)
