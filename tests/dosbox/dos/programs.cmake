# Test programs of the DOS and BIOS services, run on vxpc and in DOSBox
# (tests/dosbox). Each prints what it finds as text.
set(_d ${CMAKE_SOURCE_DIR}/tests/dosbox/dos)
vx_dos_binary(EXECPAR COM SOURCES ${_d}/execpar.cpp)
vx_dos_binary(CHILD COM SOURCES ${_d}/child.cpp)
vx_dos_binary(CHILDEXE EXE SOURCES ${_d}/child.cpp)
vx_dos_binary(TIMER COM SOURCES ${_d}/timer.cpp ${_d}/timer_hooks.S)
vx_dos_binary(VIDEO COM SOURCES ${_d}/video.cpp)
vx_dos_binary(KEYS COM SOURCES ${_d}/keys.cpp)
vx_dos_binary(PORTS COM SOURCES ${_d}/ports.cpp)
vx_dos_binary(TESTDRV SYS SOURCES ${_d}/testdrv.cpp)
vx_dos_binary(CRASH COM SOURCES ${_d}/crash.cpp)
vx_dos_binary(MEMPSP COM SOURCES ${_d}/mempsp.cpp)
