# Writes the two distribution disks: disk 1 with FENDRAL.INF, INSTALL.EXE
# and UPDATE.EXE, disk 2 with FENDRAL.HLP and README.TXT.  The programs are
# the host executables themselves under their DOS names.
#   cmake -DINSTALL=... -DUPDATE=... -DHELP=... -DSOURCE=... -DOUT=... -P make_disks.cmake
file(REMOVE_RECURSE ${OUT}/disk1 ${OUT}/disk2)
file(MAKE_DIRECTORY ${OUT}/disk1 ${OUT}/disk2)
file(COPY_FILE ${INSTALL} ${OUT}/disk1/INSTALL.EXE)
file(COPY_FILE ${UPDATE} ${OUT}/disk1/UPDATE.EXE)
file(COPY_FILE ${HELP} ${OUT}/disk2/FENDRAL.HLP)
file(COPY_FILE ${SOURCE}/README.TXT ${OUT}/disk2/README.TXT)
file(WRITE ${OUT}/disk1/.medium "label=FENDRAL1\n")
file(WRITE ${OUT}/disk2/.medium "label=FENDRAL2\n")

set(MINSPACE 0)
foreach(copied disk1/UPDATE.EXE disk2/FENDRAL.HLP disk2/README.TXT)
  file(SIZE ${OUT}/${copied} size)
  math(EXPR MINSPACE "${MINSPACE} + ${size}")
endforeach()
configure_file(${SOURCE}/FENDRAL.INF.in ${OUT}/disk1/FENDRAL.INF @ONLY NEWLINE_STYLE DOS)
