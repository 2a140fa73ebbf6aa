# Installs the programs and describes the Debian package that `cpack -G DEB` builds from the same
# rules as `cmake --install`. Included last, so every target of ours exists by now. varnello-cli
# installs itself (cli/), doc/ installs the manual pages and data/ the desktop entry, the
# metainfo, the MIME type, the icons and the package's copyright and changelog.

install(TARGETS varnello)

# CMake's strip leaves the compiler's notes in the .comment and .note sections; Debian's packages
# drop them as well.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program varnello varnello-cli)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Varnello developers <varnello@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The runtime dependencies come from the shared libraries the programs link (dpkg-shlibdeps,
# from dpkg-dev). The window asks for Arial, which Liberation Sans stands in for, and runs on a
# Wayland desktop natively with Qt's Wayland platform, else through XWayland.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, qt6-wayland")
include(CPack)
