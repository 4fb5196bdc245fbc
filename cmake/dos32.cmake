# The kit's 32-bit DOS programs (VXINST.EXE, UNINST.EXE): the kit's sources
# compiled freestanding for i386, the run-time of src/dosrt/pm32, linked at 0
# with the real-mode start-up in front (no libgcc: its i386 build needs a newer CPU) and turned into an MZ EXE by mkexe.py.
#   <build>/dos32/VXINST.EXE, <build>/dos32/UNINST.EXE, <build>/dos32/PMTEST.EXE

set(VX_PM32_DIR ${CMAKE_SOURCE_DIR}/src/dosrt/pm32)
set(VX_DOS32_OUT ${CMAKE_BINARY_DIR}/dos32)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The C++ library's headers of the host compiler, for its 32-bit multilib.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion OUTPUT_VARIABLE VX_GCC_VERSION
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "^[0-9]+" VX_GCC_MAJOR "${VX_GCC_VERSION}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include OUTPUT_VARIABLE VX_GCC_INCLUDE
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

# One object library per program: its kit sources, the run-time and its entry.
function(vx_dos32_program name heap stack)
  set(lib ${name}_dos32)
  add_library(${lib} OBJECT ${ARGN} ${VX_PM32_RUNTIME} ${VX_PM32_DIR}/start.S)
  set_target_properties(${lib} PROPERTIES LINKER_LANGUAGE CXX)
  # The target's own include order: the DOS build's program header first, then
  # the kit, then the run-time's C headers ahead of the C++ library's.
  set_property(TARGET ${lib} PROPERTY INCLUDE_DIRECTORIES ${VX_PM32_DIR}/kit ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${lib} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${VX_PM32_FLAGS};-isystem${VX_PM32_DIR}/include;-isystem${VX_CXX_INCLUDE};-isystem${VX_CXX_INCLUDE32};-isystem${VX_GCC_INCLUDE}>"
    "$<$<COMPILE_LANGUAGE:ASM>:-m32>")
  set(elf ${VX_DOS32_OUT}/${name}.elf)
  set(exe ${VX_DOS32_OUT}/${name}.EXE)
  add_custom_command(OUTPUT ${exe}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_DOS32_OUT}
    COMMAND ld -m elf_i386 -q -T ${VX_PM32_DIR}/pm32.ld --gc-sections --no-warn-rwx-segments --no-warn-execstack
            --defsym=__heap_size=${heap} --defsym=__stack_size=${stack} -o ${elf}
            $<TARGET_OBJECTS:${lib}>
    COMMAND ${Python3_EXECUTABLE} ${VX_PM32_DIR}/mkexe.py ${elf} ${exe}
    DEPENDS ${lib} $<TARGET_OBJECTS:${lib}> ${VX_PM32_DIR}/pm32.ld ${VX_PM32_DIR}/mkexe.py
    COMMAND_EXPAND_LISTS
    COMMENT "Linking the DOS program ${name}.EXE"
    VERBATIM)
  add_custom_target(${name}_exe ALL DEPENDS ${exe})
endfunction()

enable_language(ASM)
set(VX_UNINST_DOS32_SRC ${CMAKE_SOURCE_DIR}/src/tui/extio.cpp ${VX_PM32_DIR}/entry/uninst_main.cpp)
file(GLOB VX_UNINST_KIT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/uninstaller/*.cpp)
vx_dos32_program(UNINST 0x20000 0x4000 ${VX_UNINST_KIT} ${VX_UNINST_DOS32_SRC})
vx_dos32_program(VXINST 0x30000 0x8000 ${VXINST_SRC} ${CMAKE_SOURCE_DIR}/src/tui/extio.cpp
                 ${VX_PM32_DIR}/entry/vxinst_main.cpp)
vx_dos32_program(PMTEST 0x8000 0x2000 ${VX_PM32_DIR}/test/pmtest.cpp)
