# Compresses SOURCE into CIBLE with gzip at its best, where the gzip program is missing: the
# programs and their manual pages build and install with CMake alone. The gzip header then holds
# the time of the build, so a package is made with gzip only (see avant_cpack.cmake).
file(ARCHIVE_CREATE OUTPUT ${CIBLE} PATHS ${SOURCE} FORMAT raw COMPRESSION GZip
     COMPRESSION_LEVEL 9)
