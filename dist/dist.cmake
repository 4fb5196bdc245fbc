# The demo distribution as the demo PC sees it:
#   <build>/demo/disk1   drive A:, disk 1: the program images, the script, the texts, DISK1.IDN
#   <build>/demo/disk2   drive A:, disk 2: its own files, the same script, DISK2.IDN
#   <build>/demo/c-seed  what drive C: holds when the demo PC is first used
# The demo PC's C: (<build>/demo/C) is never touched here: it persists between runs.

set(VX_DIST_DIR ${CMAKE_SOURCE_DIR}/dist)
set(VX_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)

file(GLOB_RECURSE VX_DIST_FILES CONFIGURE_DEPENDS
  ${VX_DIST_DIR}/disk1/* ${VX_DIST_DIR}/disk2/* ${VX_DIST_DIR}/c-seed/*
  ${VX_DIST_DIR}/*.tx$ ${VX_DIST_DIR}/machines/*)
# The texts are written separately; each one is copied as soon as it exists.
file(GLOB VX_DIST_TEXTS CONFIGURE_DEPENDS ${VX_DIST_DIR}/*.tx$)

# The kit's programs go onto disk 1 as real DOS binaries: the installer and the
# uninstaller as their 32-bit builds, the others as real-mode builds (below); the
# stand-ins of programs outside the kit (MSCDEX, Windows) belong to the demo
# PC's C: drive.
set(VX_DISK1_DOS32 ${CMAKE_BINARY_DIR}/dos32/VXINST.EXE ${CMAKE_BINARY_DIR}/dos32/UNINST.EXE)

set(VX_DEMO_STAMP ${VX_DEMO_DIR}/.laid-out)
set(VX_DEMO_COMMANDS
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VX_DEMO_DIR}/images ${VX_DEMO_DIR}/disk1
          ${VX_DEMO_DIR}/disk2 ${VX_DEMO_DIR}/c-seed
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_DEMO_DIR}/disk1
  COMMAND ${CMAKE_COMMAND} -E copy ${VX_DISK1_DOS32} ${VX_DEMO_DIR}/disk1
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VX_DIST_DIR}/disk1 ${VX_DEMO_DIR}/disk1
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_DEMO_DIR}/disk2
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VX_DIST_DIR}/disk2 ${VX_DEMO_DIR}/disk2
  # Every disk that holds files carries the same script.
  COMMAND ${CMAKE_COMMAND} -E copy ${VX_DIST_DIR}/disk1/vxinst.ini ${VX_DEMO_DIR}/disk2
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_DEMO_DIR}/c-seed/DOS ${VX_DEMO_DIR}/c-seed/TEMP)
foreach(text ${VX_DIST_TEXTS})
  list(APPEND VX_DEMO_COMMANDS COMMAND ${CMAKE_COMMAND} -E copy ${text} ${VX_DEMO_DIR}/disk1)
endforeach()
if(IS_DIRECTORY ${VX_DIST_DIR}/c-seed)
  list(APPEND VX_DEMO_COMMANDS
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${VX_DIST_DIR}/c-seed ${VX_DEMO_DIR}/c-seed)
endif()
# Machine files of other PCs on the same disks: each has a hard disk of its own.
list(APPEND VX_DEMO_COMMANDS
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VX_DIST_DIR}/machines ${VX_DEMO_DIR}/machines)
list(APPEND VX_DEMO_COMMANDS
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_DEMO_DIR}/c-seed/WINDOWS)

# The real DOS binaries of the kit's real-mode programs and of the demo's
# drivers and stand-ins (cmake/dos.cmake). TETRA-CD.SYS is the standard board
# driver under the name CONFIG.SYS loads: the copy step puts it in place (and in
# the uninstall log) also when the board step does not run; the board step
# replaces it by the driver of the board found.
set(VX_REAL_DEMO_DEPENDS)
foreach(pair VXPOINT.EXE:VXPOINT.exe VXPOINT2.EXE:VXPOINT2.exe DEVICE.COM:DEVICE.com
             VXCDROM.SYS:VXCDROM.sys KBOARD.SYS:KBOARD.sys GBOARD.SYS:GBOARD.sys
             TETRA-CD.SYS:KBOARD.sys)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 dos_name)
  list(GET pair 1 built)
  list(APPEND VX_DEMO_COMMANDS
    COMMAND ${CMAKE_COMMAND} -E copy ${VX_DOS_OUT}/${built} ${VX_DEMO_DIR}/disk1/${dos_name})
  list(APPEND VX_REAL_DEMO_DEPENDS ${VX_DOS_OUT}/${built})
endforeach()
list(APPEND VX_DEMO_COMMANDS
  COMMAND ${CMAKE_COMMAND} -E copy ${VX_DOS_OUT}/MSCDEX.exe ${VX_DEMO_DIR}/c-seed/DOS/MSCDEX.EXE
  COMMAND ${CMAKE_COMMAND} -E copy ${VX_DOS_OUT}/WIN.com ${VX_DEMO_DIR}/c-seed/WINDOWS/WIN.COM)
list(APPEND VX_REAL_DEMO_DEPENDS ${VX_DOS_OUT}/MSCDEX.exe ${VX_DOS_OUT}/WIN.com)

add_custom_command(OUTPUT ${VX_DEMO_STAMP}
  ${VX_DEMO_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -E touch ${VX_DEMO_STAMP}
  DEPENDS vxpc VXINST_exe UNINST_exe ${VX_DISK1_DOS32} ${VX_DIST_FILES} ${VX_DIST_DIR}/dist.cmake
          ${VX_REAL_DEMO_DEPENDS}
  COMMENT "Laying out the demo distribution disks"
  VERBATIM)
add_custom_target(demo_disks ALL DEPENDS ${VX_DEMO_STAMP})
add_dependencies(demo_disks dos_VXPOINT dos_VXPOINT2 dos_DEVICE dos_VXCDROM dos_KBOARD dos_GBOARD
                 dos_MSCDEX dos_WIN)

# The floppy images (make disks): disk 1 carries the real 32-bit DOS builds of
# the installer and the uninstaller.
set(VX_FLOPPY_DIR ${CMAKE_BINARY_DIR}/disks)
add_custom_command(OUTPUT ${VX_FLOPPY_DIR}/VXDISK1.IMG ${VX_FLOPPY_DIR}/VXDISK2.IMG
  COMMAND ${CMAKE_COMMAND} -DFROM1=${VX_DEMO_DIR}/disk1 -DFROM2=${VX_DEMO_DIR}/disk2
          "-DEXES=${CMAKE_BINARY_DIR}/dos32/VXINST.EXE,${CMAKE_BINARY_DIR}/dos32/UNINST.EXE"
          -DOUT=${VX_FLOPPY_DIR} -P ${VX_DIST_DIR}/floppies.cmake
  DEPENDS ${VX_DEMO_STAMP} VXINST_exe UNINST_exe ${CMAKE_BINARY_DIR}/dos32/VXINST.EXE
          ${CMAKE_BINARY_DIR}/dos32/UNINST.EXE ${VX_DIST_DIR}/floppies.cmake
  COMMENT "Writing the floppy images of disk 1 and disk 2"
  VERBATIM)
add_custom_target(disks ALL DEPENDS ${VX_FLOPPY_DIR}/VXDISK1.IMG ${VX_FLOPPY_DIR}/VXDISK2.IMG)
# The layout is the demo disks' rule: the images wait for it instead of running
# it a second time in parallel.
add_dependencies(disks demo_disks)

# The demo PC's disc (<build>/demo/VXDEMO.ISO): an ISO 9660 image of
# dist/cdrom, in the card's CD-ROM drive of the built-in demo PC.
find_program(VX_GENISOIMAGE genisoimage)
file(GLOB_RECURSE VX_CDROM_FILES CONFIGURE_DEPENDS ${VX_DIST_DIR}/cdrom/*)
if(VX_GENISOIMAGE)
  add_custom_command(OUTPUT ${VX_DEMO_DIR}/VXDEMO.ISO
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_DEMO_DIR}
    COMMAND ${VX_GENISOIMAGE} -quiet -V VX_DEMO_CD -o ${VX_DEMO_DIR}/VXDEMO.ISO ${VX_DIST_DIR}/cdrom
    DEPENDS ${VX_CDROM_FILES}
    COMMENT "Writing the demo disc VXDEMO.ISO"
    VERBATIM)
  add_custom_target(demo_disc ALL DEPENDS ${VX_DEMO_DIR}/VXDEMO.ISO)
else()
  message(WARNING "genisoimage not found (make deps): the demo PC has no disc")
endif()
