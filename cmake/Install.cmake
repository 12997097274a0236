# cmake --install: the programs, the backup and restore commands and verdimo-init in bin (TALY15
# finds the programs it starts, escp2pdf among them, beside itself), the form library, its layouts
# and the starter files in share/verdimo, the manual pages (and, from Package.cmake, the copyright
# and the changelog in share/doc/verdimo).
include(GNUInstallDirs)
set(programs TALY15 TALY15-2 verdimo-init formc escp2pdf)
if(TARGET TALY15-1)
  list(APPEND programs TALY15-1)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/programs/BUA ${CMAKE_BINARY_DIR}/programs/REA DESTINATION ${CMAKE_INSTALL_BINDIR})
# Their lock of the data directory, found beside bin.
install(TARGETS verdimo-lock RUNTIME DESTINATION libexec/verdimo)
# verdimo-init looks for share/verdimo beside its bin folder.
install(DIRECTORY ${VERDIMO_SHARE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/verdimo)
install(FILES ${VERDIMO_MAN_PAGES_1} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VERDIMO_MAN_PAGES_5} DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
