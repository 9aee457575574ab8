# CPack: the Debian package of the Linux build (cpack -G DEB), the zip of the
# Windows build (cpack -G ZIP), both from the install rules.
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR "the Kelvane authors")
set(CPACK_PACKAGE_CONTACT "${KELVANE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "elliptical orbit of a body and the geometry of its path")
# Lines of at most 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
  "Kelvane animates a body on an elliptical orbit round an attracting centre
and shows, while it moves, the geometry that makes the path a conic: both
foci, the directrix, the lines from the body to each of them, and live
read-outs of the two focal distances, their sum, the distance to the
directrix and the eccentricity.

kelvane-export prints the orbit tables and the read-outs as CSV, writes
frames of the animation as PNG pictures, and writes the whole animation,
or part of it, as one animated GIF or WebP picture.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # kelvane_<version>_<architecture>.deb
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVANE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  # The shared libraries come from dpkg-shlibdeps. What is loaded at run
  # time rather than linked is named here: Mesa's EGL driver, which offers
  # the software device offscreen drawing uses, and Mesa's drivers; and
  # Liberation Sans, the panel's font, found through fontconfig.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl-mesa0, libgl1-mesa-dri, fonts-liberation")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
