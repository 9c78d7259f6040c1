# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE). The dependencies of the
# Debian package on the system's libraries are computed by dpkg-shlibdeps; without it CPack
# would make a package that depends on nothing, and installing it could break at run time.
# Its documents are compressed by gzip, its programs' .comment removed by objcopy, and its time
# stamps are the sources', for a package that is the same wherever and whenever it is built.
if(CPACK_GENERATOR STREQUAL "DEB")
  cmake_policy(SET CMP0109 NEW)  # a program is what may be run
  find_program(BOUTIQUE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT BOUTIQUE_DPKG_SHLIBDEPS)
    message(FATAL_ERROR
      "dpkg-shlibdeps was not found: it computes the package's dependencies, and a package "
      "without them is not made. Install it (apt-get install dpkg-dev) and run cpack again.")
  endif()
  # Compressed by CMake itself, a document holds the time of its build: a package's must not.
  if(NOT CPACK_BOUTIQUE_GZIP)
    message(FATAL_ERROR
      "gzip was not found when the build was configured: the package's documents must be "
      "compressed by gzip -9n. Install it (apt-get install gzip), configure again and build.")
  endif()
  if(NOT CPACK_BOUTIQUE_OBJCOPY)
    message(FATAL_ERROR
      "objcopy was not found when the build was configured: it removes the compiler's version "
      "strings from the package's programs. Install it (apt-get install binutils), configure "
      "again and build.")
  endif()
  # The modes of what cpack writes (the package's members, the folders it makes) are those the
  # umask leaves: only under 022, the umask Debian builds its packages with, is the package the
  # same whoever makes it, with folders that every user may open.
  execute_process(COMMAND sh -c umask OUTPUT_VARIABLE masque OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT masque MATCHES "^0*22$")
    message(FATAL_ERROR
      "cpack runs under umask ${masque}: the package would hold folders and members of other "
      "modes than a package built under umask 022. Run it under umask 022, as scripts/paquet does.")
  endif()
  # The package's time stamps, which cpack takes from SOURCE_DATE_EPOCH for every member: the
  # builder's, else the sources' own date (see CMakeLists.txt).
  if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    if(CPACK_BOUTIQUE_DATE_SOURCE STREQUAL "")
      message(FATAL_ERROR
        "the date of these sources is unknown: they are neither a git checkout nor a tarball "
        "made by git archive. Set SOURCE_DATE_EPOCH to their date (in seconds since the epoch) "
        "and run cpack again: the package's files are dated by it, never by the build's time.")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_BOUTIQUE_DATE_SOURCE}")
  endif()
endif()
