# Real-mode DOS programs and drivers, built with the machine's own g++ -m16,
# GNU as and ld, and the linker scripts and start-up code of src/dosrt.
#
#   vx_dos_binary(<name> <COM|EXE|SYS>
#                 SOURCES <file>...          .cpp/.cc and .S files (relative to the calling folder)
#                 [OUTPUT <path>]            default: ${CMAKE_BINARY_DIR}/dos/<name>.<com|exe|sys>
#                 [LINKER_SCRIPT <file>]     default: src/dosrt/<com|exe|sys>.ld
#                 [NO_CRT0]                  the sources bring their own _start (and device header)
#                 [NO_RUNTIME]               do not link src/dosrt's library (libdosrt.a)
#                 [DEFINES <NAME=VALUE>...]  preprocessor definitions for these sources
#                 [INCLUDES <dir>...]        include folders besides src/
#                 [DEVICE_NAME <8 chars>]    SYS: the name in the device header (default: <name>, padded)
#                 [DEVICE_ATTR <word>]       SYS: the attribute word (default 0x8000, character device)
#                 [STACK <bytes>])           SYS: the driver's own request stack (default 2048)
#
# It adds the target dos_<name> (part of `all`) and sets VX_DOS_<name>_FILE in
# the caller's scope to the output file. Next to it lie <name>.elf and
# <name>.map for symbols and sizes.
#
# Code model: one 64 KB segment with CS = DS = ES = SS (tiny model; near
# pointers are offsets in it); far memory through dosrt::peekb/pokeb (FS).
# COM: image at 0100h after the PSP. EXE: a 32-byte MZ header without
# relocations, the image at offset 0 of its segment, SS:SP = image:0000h,
# minimum allocation up to the full segment. SYS: a flat image with the device
# header at 0000h; the program defines uint16_t driver_request(const
# dosrt::Request&) (src/dosrt/driver.h). COM and EXE programs define
# extern "C" int main(int, char**). The programs need a 386 or later.

set(VX_DOS_CXXFLAGS -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti
    -fno-pie -fno-pic -fno-stack-protector -fcf-protection=none -fno-threadsafe-statics
    -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-use-cxa-atexit
    -ffunction-sections -fdata-sections -fno-jump-tables -std=c++20 -Wall -Wextra
    -I${CMAKE_SOURCE_DIR}/src)
# The DOS programs are g++'s, whatever compiler builds the host side (clang
# for the fuzzers): their bytes do not change with the host build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VX_DOS_CXX ${CMAKE_CXX_COMPILER})
else()
  find_program(VX_DOS_CXX NAMES g++ REQUIRED)
endif()
set(VX_DOS_LD ld)
set(VX_DOS_OBJCOPY objcopy)
set(VX_DOS_AR ar)
set(VX_DOS_RT_DIR ${CMAKE_SOURCE_DIR}/src/dosrt)
set(VX_DOS_OUT ${CMAKE_BINARY_DIR}/dos)
file(MAKE_DIRECTORY ${VX_DOS_OUT}/obj)

# One object from one source; sets out_var to the object path.
function(_vx_dos_compile out_var src tag)
  get_filename_component(abs ${src} ABSOLUTE)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
  string(REGEX REPLACE "[/.]" "_" flat ${rel})
  set(obj ${VX_DOS_OUT}/obj/${tag}/${flat}.o)
  get_filename_component(obj_dir ${obj} DIRECTORY)
  file(MAKE_DIRECTORY ${obj_dir})
  add_custom_command(OUTPUT ${obj}
    COMMAND ${VX_DOS_CXX} ${VX_DOS_CXXFLAGS} ${ARGN} -MD -MF ${obj}.d -c ${abs} -o ${obj}
    DEPENDS ${abs}
    DEPFILE ${obj}.d
    COMMENT "DOS ${rel}"
    VERBATIM)
  set(${out_var} ${obj} PARENT_SCOPE)
endfunction()

# The run-time library, once for all programs: ld takes only what a program uses.
file(GLOB VX_DOS_RT_SOURCES CONFIGURE_DEPENDS ${VX_DOS_RT_DIR}/*.cpp)
set(_rt_objs)
foreach(src ${VX_DOS_RT_SOURCES})
  _vx_dos_compile(obj ${src} rt)
  list(APPEND _rt_objs ${obj})
endforeach()
set(VX_DOS_RT_LIB ${VX_DOS_OUT}/libdosrt.a)
# The archive is written by the dosrt target alone and replaced only when it
# changed (ar is deterministic), so programs relink on a real change and the
# parallel build never writes it twice.
add_custom_target(dosrt ALL
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VX_DOS_RT_LIB}.new
  COMMAND ${VX_DOS_AR} rcsD ${VX_DOS_RT_LIB}.new ${_rt_objs}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VX_DOS_RT_LIB}.new ${VX_DOS_RT_LIB}
  DEPENDS ${_rt_objs}
  BYPRODUCTS ${VX_DOS_RT_LIB}.new
  COMMENT "DOS run time"
  VERBATIM)

function(vx_dos_binary name kind)
  cmake_parse_arguments(A "NO_CRT0;NO_RUNTIME" "OUTPUT;LINKER_SCRIPT;DEVICE_NAME;DEVICE_ATTR;STACK"
    "SOURCES;DEFINES;INCLUDES" ${ARGN})
  string(TOLOWER ${kind} ext)
  if(NOT kind MATCHES "^(COM|EXE|SYS)$")
    message(FATAL_ERROR "vx_dos_binary(${name}): kind must be COM, EXE or SYS, not ${kind}")
  endif()
  if(NOT A_OUTPUT)
    set(A_OUTPUT ${VX_DOS_OUT}/${name}.${ext})
  endif()
  if(NOT A_LINKER_SCRIPT)
    set(A_LINKER_SCRIPT ${VX_DOS_RT_DIR}/${ext}.ld)
  endif()
  set(flags)
  foreach(d ${A_DEFINES})
    list(APPEND flags -D${d})
  endforeach()
  foreach(i ${A_INCLUDES})
    get_filename_component(i ${i} ABSOLUTE)
    list(APPEND flags -I${i})
  endforeach()
  set(objs)
  if(NOT A_NO_CRT0)
    set(crt_flags ${flags})
    if(kind STREQUAL "SYS")
      if(NOT A_DEVICE_NAME)
        set(A_DEVICE_NAME ${name})
      endif()
      string(SUBSTRING "${A_DEVICE_NAME}        " 0 8 devname)
      if(NOT A_DEVICE_ATTR)
        set(A_DEVICE_ATTR 0x8000)
      endif()
      if(NOT A_STACK)
        set(A_STACK 2048)
      endif()
      list(APPEND crt_flags "-DDEVICE_NAME=\"${devname}\"" -DDEVICE_ATTR=${A_DEVICE_ATTR}
        -DDOSRT_SYS_STACK=${A_STACK})
    endif()
    _vx_dos_compile(crt ${VX_DOS_RT_DIR}/crt0_${ext}.S ${name} ${crt_flags})
    list(APPEND objs ${crt})
  endif()
  foreach(src ${A_SOURCES})
    _vx_dos_compile(obj ${src} ${name} ${flags})
    list(APPEND objs ${obj})
  endforeach()
  set(libs)
  if(NOT A_NO_RUNTIME)
    set(libs ${VX_DOS_RT_LIB})
  endif()
  set(elf ${VX_DOS_OUT}/${name}.elf)
  add_custom_command(OUTPUT ${A_OUTPUT} ${elf}
    COMMAND ${VX_DOS_LD} -m elf_i386 -nostdlib --gc-sections -z noexecstack --no-warn-rwx-segments -T ${A_LINKER_SCRIPT}
            -Map ${VX_DOS_OUT}/${name}.map -o ${elf} ${objs} ${libs}
    COMMAND ${VX_DOS_OBJCOPY} -O binary ${elf} ${A_OUTPUT}
    DEPENDS ${objs} ${libs} ${A_LINKER_SCRIPT}
    COMMENT "DOS ${kind} ${name}"
    VERBATIM)
  add_custom_target(dos_${name} ALL DEPENDS ${A_OUTPUT})
  # The archive is the dosrt target's alone; programs wait for it.
  add_dependencies(dos_${name} dosrt)
  set(VX_DOS_${name}_FILE ${A_OUTPUT} PARENT_SCOPE)
endfunction()

# The run time's own greeting programs: the smallest COM, EXE and driver.
vx_dos_binary(HELLO COM SOURCES ${VX_DOS_RT_DIR}/hello/hello.cpp DEFINES HELLO_KIND="COM")
vx_dos_binary(HELLOEXE EXE SOURCES ${VX_DOS_RT_DIR}/hello/hello.cpp DEFINES HELLO_KIND="EXE")
vx_dos_binary(HELLOSYS SYS SOURCES ${VX_DOS_RT_DIR}/hello/hello_sys.cpp DEVICE_NAME HELLO$)

# The kit's loader for drivers from the command line.
vx_dos_binary(DEVICE COM SOURCES ${CMAKE_SOURCE_DIR}/src/apps/dos/device.cpp)

# The card enabler, both builds, from the same logic as the host build; the
# frame (device header, strategy and interrupt routines, entry) is frame.S.
set(_vx_enabler_logic configure options report settings socket vxpoint)
list(TRANSFORM _vx_enabler_logic PREPEND ${CMAKE_SOURCE_DIR}/src/enabler/)
list(TRANSFORM _vx_enabler_logic APPEND .cpp)
foreach(_b VXPOINT VXPOINT2)
  set(_defs)
  if(_b STREQUAL "VXPOINT2")
    set(_defs VX_EARLIER_BUILD)
  endif()
  vx_dos_binary(${_b} EXE NO_CRT0
    LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/src/enabler/dos/vxpoint.ld
    SOURCES ${CMAKE_SOURCE_DIR}/src/enabler/dos/frame.S ${CMAKE_SOURCE_DIR}/src/enabler/dos/main.cpp
            ${_vx_enabler_logic}
    DEFINES ${_defs})
endforeach()

# The demo distribution's drivers and the demo C:'s stand-ins. The board
# drivers carry the adapter search of src/hardware, the installer's own source.
set(_vx_board_search ${CMAKE_SOURCE_DIR}/src/hardware/asictest.cpp
    ${CMAKE_SOURCE_DIR}/src/hardware/board_data.cpp)
vx_dos_binary(KBOARD SYS DEVICE_NAME "KBOARD$"
  SOURCES ${CMAKE_SOURCE_DIR}/src/apps/dos/board.cpp ${_vx_board_search})
vx_dos_binary(GBOARD SYS DEVICE_NAME "GBOARD$" DEFINES BOARD_GBOARD
  SOURCES ${CMAKE_SOURCE_DIR}/src/apps/dos/board.cpp ${_vx_board_search})
# A CD-ROM device driver: character device with IOCTL and open/close.
vx_dos_binary(VXCDROM SYS DEVICE_NAME "MSCD001" DEVICE_ATTR 0xC800 DEFINES CDROM_DEVICE
  STACK 1024 LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/src/apps/dos/vxcdrom.ld
  SOURCES ${CMAKE_SOURCE_DIR}/src/apps/dos/vxcdrom.cpp)
vx_dos_binary(MSCDEX EXE SOURCES ${CMAKE_SOURCE_DIR}/src/apps/dos/mscdex.cpp)
vx_dos_binary(WIN COM SOURCES ${CMAKE_SOURCE_DIR}/src/apps/dos/win.cpp)

# Test programs of the int 21h file services.
vx_dos_binary(FILES COM SOURCES ${CMAKE_SOURCE_DIR}/tests/pc_int21/dos/files.cpp)
# A test program of a CD's drive letter.
vx_dos_binary(CDREAD COM SOURCES ${CMAKE_SOURCE_DIR}/tests/cdrom/dos/cdread.cpp)

# DEVICE.COM that also reports how much of the enabler's two stacks a driver
# run used (tests only).
vx_dos_binary(DEVPROBE COM DEFINES DEVICE_STACK_PROBE SOURCES ${CMAKE_SOURCE_DIR}/src/apps/dos/device.cpp)
# Test programs of the DOS and BIOS services (EXEC, timer, video, keys, ports,
# a driver, crashes, memory blocks).
include(${CMAKE_SOURCE_DIR}/tests/dosbox/dos/programs.cmake)
