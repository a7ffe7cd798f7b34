# The native sealtool as a Debian package (cpack in a native build tree):
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_SANITIZE=OFF
#   cmake --build build/release --target sealtool && (cd build/release && cpack)
# gives build/release/sealtool_<version>_<arch>.deb. With -DTESS_UNSEALER_EXE=<Unsealer.exe of the
# Windows build> the package also carries the Unsealer program that pack wraps.
set(TESS_UNSEALER_EXE "" CACHE FILEPATH "Unsealer.exe to install beside sealtool (for pack); empty: none")
if(TESS_UNSEALER_EXE)
  install(FILES ${TESS_UNSEALER_EXE} DESTINATION share/tessaly RENAME Unsealer.EXE)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sealtool)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "Tessaly desk tools maintainers <tessaly@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Seal, open and unpack Tessaly sealed and self-decrypting files")
set(CPACK_PACKAGE_DESCRIPTION
    "sealtool seals and opens files with a company key and packs and unpacks password-protected
self-decrypting files, byte for byte as the Windows programs do.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
