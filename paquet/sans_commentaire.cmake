# Run by cpack once the package's files are in its staging folder (CPACK_PRE_BUILD_SCRIPTS): the
# compilers' version strings (.comment), which strip leaves, are of no use in an installed
# program; they are removed from each program, as dh_strip removes them.
foreach(programme IN LISTS CPACK_BOUTIQUE_PROGRAMMES)
  set(chemin "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${programme}")
  execute_process(COMMAND ${CPACK_BOUTIQUE_OBJCOPY} --remove-section=.comment ${chemin}
                  RESULT_VARIABLE resultat)
  if(NOT resultat EQUAL 0)
    message(FATAL_ERROR "could not remove the .comment section of ${chemin}")
  endif()
endforeach()
