# Run by cpack once the package's files are in its staging folder, before the package is made
# (CPACK_PRE_BUILD_SCRIPTS): every file and folder newer than the last commit is dated back to
# it, so that the package's bytes do not depend on when it was built (Debian's reproducible
# builds clamp file times to SOURCE_DATE_EPOCH so).
set(date "$ENV{SOURCE_DATE_EPOCH}")
if(date STREQUAL "")
  set(date "${CPACK_BOUTIQUE_DATE_SOURCE}")
endif()
if(date STREQUAL "")
  return()  # neither the builder nor git says when the sources are from
endif()
execute_process(
  COMMAND find ${CPACK_TEMPORARY_INSTALL_DIRECTORY} -newermt @${date}
          -exec touch --no-dereference --date=@${date} {} +
  RESULT_VARIABLE resultat)
if(NOT resultat EQUAL 0)
  message(FATAL_ERROR "could not date the package's files back to ${date}")
endif()
