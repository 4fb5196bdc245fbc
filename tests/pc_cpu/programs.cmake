# The real-mode test programs of tests/pc_cpu: GNU as (.code16) and ld into flat
# COM images (origin 100h) and SYS images (origin 0), in build/pc_cpu_programs.
set(VX_CPU_PROGRAMS_DIR ${CMAKE_BINARY_DIR}/pc_cpu_programs)
file(MAKE_DIRECTORY ${VX_CPU_PROGRAMS_DIR})
file(GLOB VX_CPU_PROGRAM_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/pc_cpu/programs/*.S)
set(VX_CPU_PROGRAM_FILES)
foreach(src ${VX_CPU_PROGRAM_SRC})
  get_filename_component(name ${src} NAME_WE)
  string(TOUPPER ${name} upper)
  # NAME.sys.S is a driver image (origin 0); everything else a COM program.
  if(src MATCHES "\\.sys\\.S$")
    set(out ${VX_CPU_PROGRAMS_DIR}/${upper}.SYS)
    set(origin 0)
  else()
    set(out ${VX_CPU_PROGRAMS_DIR}/${upper}.COM)
    set(origin 0x100)
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND as --32 -I ${CMAKE_SOURCE_DIR}/tests/pc_cpu/programs -o ${out}.o ${src}
    COMMAND ld -m elf_i386 -Ttext=${origin} -e 0 --oformat binary -o ${out} ${out}.o
    DEPENDS ${src} ${CMAKE_SOURCE_DIR}/tests/pc_cpu/programs/dos.inc
    COMMENT "Assembling ${upper}" VERBATIM)
  list(APPEND VX_CPU_PROGRAM_FILES ${out})
endforeach()
add_custom_target(pc_cpu_programs DEPENDS ${VX_CPU_PROGRAM_FILES})
if(TARGET test_pc_cpu)
  add_dependencies(test_pc_cpu pc_cpu_programs)
  target_compile_definitions(test_pc_cpu PRIVATE VX_CPU_PROGRAMS="${VX_CPU_PROGRAMS_DIR}")
endif()
if(TARGET test_dosbox)
  add_dependencies(test_dosbox pc_cpu_programs)
endif()
