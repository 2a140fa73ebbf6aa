# Installs Varnello the way a Linux desktop expects (programs, desktop entry, icons, manual pages;
# paths from GNUInstallDirs) and describes the Debian package that `cpack -G DEB` builds from the
# same rules. Included last, so every target of ours exists by now. varnello-cli installs itself
# (cli/CMakeLists.txt) and doc/ installs the manual pages.

if(TARGET varnello)
  install(TARGETS varnello)
endif()

install(FILES data/varnello.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon is drawn as SVG (data/icons/varnello.svg); the build renders its PNG sizes, and a copy
# of the SVG, into VARNELLO_ICON_THEME_DIR laid out like the icon theme itself
# (48x48/apps/varnello.png, ..., scalable/apps/varnello.svg), so that folder goes under hicolor as
# it stands. A tree with the drawing but without the rendering installs the SVG alone.
set(icon_theme_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
if(DEFINED VARNELLO_ICON_THEME_DIR)
  install(DIRECTORY ${VARNELLO_ICON_THEME_DIR}/ DESTINATION ${icon_theme_dir}
          FILES_MATCHING PATTERN varnello.png PATTERN varnello.svg)
elseif(EXISTS ${PROJECT_SOURCE_DIR}/data/icons/varnello.svg)
  install(FILES data/icons/varnello.svg DESTINATION ${icon_theme_dir}/scalable/apps)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnello)
set(CPACK_PACKAGE_VENDOR "Varnello developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "random fractal landscapes drawn as a 3-D view")
# Debian shows the description as it stands, so its lines are broken here.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Varnello generates random fractal terrain by midpoint displacement over one\n"
       "triangle and draws it as a fixed 3-D view, outlined, filled or shaded, with a\n"
       "sea level that floods the low ground. varnello-cli makes the same landscapes\n"
       "from the command line.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Varnello developers")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The runtime dependencies come from the shared libraries the programs link (dpkg-shlibdeps,
# from dpkg-dev). The window asks for Arial, which Liberation Sans stands in for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET varnello)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
endif()
include(CPack)
