# The kit's 32-bit DOS programs (VXINST.EXE, UNINST.EXE): the kit's sources
# compiled freestanding for i386, the run-time of src/dosrt/pm32, linked at 0
# with the real-mode start-up in front (no libgcc: its i386 build needs a newer CPU) and turned into an MZ EXE by mkexe.py.
#   <build>/dos32/VXINST.EXE, <build>/dos32/UNINST.EXE, <build>/dos32/PMTEST.EXE

set(VX_PM32_DIR ${CMAKE_SOURCE_DIR}/src/dosrt/pm32)
set(VX_DOS32_OUT ${CMAKE_BINARY_DIR}/dos32)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The C++ library's headers of the g++ that builds the DOS programs
# (VX_DOS_CXX, cmake/dos.cmake), for its 32-bit multilib.
execute_process(COMMAND ${VX_DOS_CXX} -dumpversion OUTPUT_VARIABLE VX_GCC_VERSION
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "^[0-9]+" VX_GCC_MAJOR "${VX_GCC_VERSION}")
execute_process(COMMAND ${VX_DOS_CXX} -print-file-name=include OUTPUT_VARIABLE VX_GCC_INCLUDE
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(VX_CXX_INCLUDE /usr/include/c++/${VX_GCC_MAJOR})
set(VX_CXX_INCLUDE32 /usr/include/${CMAKE_LIBRARY_ARCHITECTURE}/c++/${VX_GCC_MAJOR}/32)
if(NOT EXISTS ${VX_CXX_INCLUDE32}/bits/c++config.h)
  message(FATAL_ERROR "the 32-bit C++ headers are missing: run make deps (g++-multilib)")
endif()

set(VX_PM32_FLAGS
  -m32 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-pic -fno-pie -fno-stack-protector -fno-asynchronous-unwind-tables
  -fno-tree-loop-distribute-patterns -ffunction-sections -fdata-sections -g0 -nostdinc
  -fomit-frame-pointer -mregparm=3 -mstringop-strategy=libcall)

file(GLOB VX_PM32_RUNTIME CONFIGURE_DEPENDS ${VX_PM32_DIR}/*.cpp)

# The run time stands in for internal functions of the C++ library (the
# std::__throw_* error paths and the string class, src/dosrt/pm32/cxx.cpp) and
# compiles against its headers behind the shims of src/dosrt/pm32/include,
# both written for GCC 12's library. Probe that pair once: the run time must
# compile, and code using the library's containers may call no internal
# function that it does not provide.
set(VX_PM32_NEEDS "g++ 12 (Debian's g++-12 with g++-multilib)")
set(_vx_probe ${CMAKE_BINARY_DIR}/dos32/probe)
file(MAKE_DIRECTORY ${_vx_probe})
set(_vx_probe_flags ${VX_PM32_FLAGS} -std=c++20 -I${CMAKE_SOURCE_DIR}/src
    -isystem${VX_PM32_DIR}/include -isystem${VX_CXX_INCLUDE} -isystem${VX_CXX_INCLUDE32}
    -isystem${VX_GCC_INCLUDE})
set(_vx_probe_ok TRUE)
foreach(_vx_src ${VX_PM32_DIR}/cxx.cpp ${CMAKE_SOURCE_DIR}/cmake/pm32_probe.cpp)
  get_filename_component(_vx_name ${_vx_src} NAME_WE)
  execute_process(COMMAND ${VX_DOS_CXX} ${_vx_probe_flags} -c ${_vx_src} -o ${_vx_probe}/${_vx_name}.o
                  RESULT_VARIABLE _vx_rc ERROR_VARIABLE _vx_err OUTPUT_QUIET)
  if(NOT _vx_rc EQUAL 0)
    string(SUBSTRING "${_vx_err}" 0 1500 _vx_err)
    message(FATAL_ERROR "The 32-bit DOS programs need ${VX_PM32_NEEDS}; ${VX_DOS_CXX} "
      "(version ${VX_GCC_VERSION}) does not compile ${_vx_src} against its C++ library:\n${_vx_err}")
  endif()
endforeach()
execute_process(COMMAND nm -u --format=just-symbols ${_vx_probe}/pm32_probe.o
                OUTPUT_VARIABLE _vx_wanted RESULT_VARIABLE _vx_rc1)
execute_process(COMMAND nm --defined-only --format=just-symbols ${_vx_probe}/cxx.o
                OUTPUT_VARIABLE _vx_given RESULT_VARIABLE _vx_rc2)
if(NOT _vx_rc1 EQUAL 0 OR NOT _vx_rc2 EQUAL 0)
  message(FATAL_ERROR "nm could not read the probe objects in ${_vx_probe}")
endif()
string(REPLACE "\n" ";" _vx_wanted "${_vx_wanted}")
string(REPLACE "\n" ";" _vx_given "${_vx_given}")
set(_vx_missing)
foreach(_vx_sym ${_vx_wanted})
  # The library's own functions (namespace std); the C functions are the run
  # time's libc.cpp, and operator new/delete its heap.cpp.
  if(_vx_sym MATCHES "^_Z(N|NK)?St" AND NOT _vx_sym IN_LIST _vx_given)
    list(APPEND _vx_missing ${_vx_sym})
  endif()
endforeach()
if(_vx_missing)
  string(REPLACE ";" " " _vx_missing "${_vx_missing}")
  message(FATAL_ERROR "The 32-bit DOS programs need ${VX_PM32_NEEDS}; with ${VX_DOS_CXX} "
    "(version ${VX_GCC_VERSION}) the C++ library's containers call internal functions that "
    "src/dosrt/pm32/cxx.cpp does not provide: ${_vx_missing}")
endif()
message(STATUS "32-bit run time against the C++ library of ${VX_DOS_CXX} ${VX_GCC_VERSION}: OK")

# The flags of the host build's type (-O2 -g -DNDEBUG for RelWithDebInfo); the
# program's own -Os -g0 come after them and win.
string(TOUPPER "${CMAKE_BUILD_TYPE}" _vx_build_type)
separate_arguments(VX_PM32_BUILD_FLAGS UNIX_COMMAND
                   "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_vx_build_type}}")

# One program: its kit sources, the run-time and its entry, each compiled by
# VX_DOS_CXX; the include order is the DOS build's program header first, then
# the kit, then the run-time's C headers ahead of the C++ library's.
function(vx_dos32_program name heap stack)
  set(objs)
  foreach(src ${ARGN} ${VX_PM32_RUNTIME} ${VX_PM32_DIR}/start.S)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    string(REGEX REPLACE "[/.]" "_" flat ${rel})
    set(obj ${VX_DOS32_OUT}/obj/${name}/${flat}.o)
    if(src MATCHES "\\.S$")
      set(flags -m32)
    else()
      set(flags ${VX_PM32_BUILD_FLAGS} -Wall -Wextra -std=c++20 ${VX_PM32_FLAGS}
          -I${VX_PM32_DIR}/kit -I${CMAKE_SOURCE_DIR}/src -isystem${VX_PM32_DIR}/include
          -isystem${VX_CXX_INCLUDE} -isystem${VX_CXX_INCLUDE32} -isystem${VX_GCC_INCLUDE})
    endif()
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_DOS32_OUT}/obj/${name}
      COMMAND ${VX_DOS_CXX} ${flags} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src}
      DEPFILE ${obj}.d
      COMMENT "DOS32 ${rel}"
      VERBATIM)
    list(APPEND objs ${obj})
  endforeach()
  set(elf ${VX_DOS32_OUT}/${name}.elf)
  set(exe ${VX_DOS32_OUT}/${name}.EXE)
  add_custom_command(OUTPUT ${exe}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_DOS32_OUT}
    COMMAND ld -m elf_i386 -q -T ${VX_PM32_DIR}/pm32.ld --gc-sections --no-warn-rwx-segments --no-warn-execstack
            --defsym=__heap_size=${heap} --defsym=__stack_size=${stack} -o ${elf} ${objs}
    COMMAND ${Python3_EXECUTABLE} ${VX_PM32_DIR}/mkexe.py ${elf} ${exe}
    DEPENDS ${objs} ${VX_PM32_DIR}/pm32.ld ${VX_PM32_DIR}/mkexe.py
    COMMENT "Linking the DOS program ${name}.EXE"
    VERBATIM)
  add_custom_target(${name}_exe ALL DEPENDS ${exe})
endfunction()

set(VX_UNINST_DOS32_SRC ${CMAKE_SOURCE_DIR}/src/tui/extio.cpp ${VX_PM32_DIR}/entry/uninst_main.cpp)
file(GLOB VX_UNINST_KIT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/uninstaller/*.cpp)
vx_dos32_program(UNINST 0x20000 0x4000 ${VX_UNINST_KIT} ${VX_UNINST_DOS32_SRC})
vx_dos32_program(VXINST 0x30000 0x8000 ${VXINST_SRC} ${CMAKE_SOURCE_DIR}/src/tui/extio.cpp
                 ${VX_PM32_DIR}/entry/vxinst_main.cpp)
vx_dos32_program(PMTEST 0x8000 0x2000 ${VX_PM32_DIR}/test/pmtest.cpp)
