# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE). The dependencies of the
# Debian package on the system's libraries are computed by dpkg-shlibdeps; without it CPack
# would make a package that depends on nothing, and installing it could break at run time.
if(CPACK_GENERATOR STREQUAL "DEB")
  cmake_policy(SET CMP0109 NEW)  # a program is what may be run
  find_program(BOUTIQUE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT BOUTIQUE_DPKG_SHLIBDEPS)
    message(FATAL_ERROR
      "dpkg-shlibdeps was not found: it computes the package's dependencies, and a package "
      "without them is not made. Install it (apt-get install dpkg-dev) and run cpack again.")
  endif()
endif()
