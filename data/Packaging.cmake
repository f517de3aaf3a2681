# The Debian package, built by scripts/package.sh: cpack in the build folder writes
# tessera_<version>_<arch>.deb. Its runtime dependencies come from the binaries (dpkg-shlibdeps).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tessera")
set(CPACK_PACKAGE_VENDOR "tessera developers")
set(CPACK_PACKAGE_CONTACT "${TESSERA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration editor for Corvane video processors")
set(CPACK_PACKAGE_DESCRIPTION
    "tessera edits the configuration of Corvane video processors (the models Alder,
Birch, Cedar and Damson) in one window. It loads and saves configuration files
(.cvx), downloads a configuration from a processor and uploads one to it over
an RS-232 line, and copies the display timings of chosen outputs from another
configuration file.
.
The package also holds tessera-cli, the same file, import and transfer
commands for scripts and terminals, and tessera-sim, a simulated processor on
a pseudo-terminal for trying both without hardware.")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSERA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
include(CPack)
