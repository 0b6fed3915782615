# Read by CPack once per generator: the archive is the portable launcher
# folder only, the Debian package everything but it.
if(CPACK_GENERATOR STREQUAL "TXZ")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  # The archive holds one folder of this name.
  set(CPACK_PACKAGE_FILE_NAME tavrin-${CPACK_PACKAGE_VERSION}-portable)
  set(CPACK_COMPONENTS_ALL portable)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
