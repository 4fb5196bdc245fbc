# Fuzz targets, one per parser that takes outside input. Every target is always
# built with a small replay main into fuzz_<name>_replay, and ctest replays its
# seed corpus fuzz/corpus/<name>, so the targets keep compiling and the seeds
# keep passing. With clang and -DVX_FUZZ=ON the real fuzzers fuzz_<name> are
# built too (libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer),
# and the whole kit is compiled with the same sanitizers and coverage.

option(VX_FUZZ "Build the libFuzzer targets (clang only)" OFF)

set(VX_FUZZ_DIR ${CMAKE_SOURCE_DIR}/fuzz)
set(VX_FUZZ_TARGETS ini keylist shell config enabler sprach script install ulog startup loader
    code)

set(VX_FUZZ_ENGINE OFF)
if(VX_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(VX_FUZZ_ENGINE ON)
  else()
    message(WARNING "VX_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++); "
                    "only the replay programs are built")
  endif()
endif()

if(VX_FUZZ_ENGINE)
  set(VX_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  # Coverage for the fuzzer and the sanitizers in every library of the kit;
  # whatever links them (tests, vxpc) links the sanitizer run time.
  foreach(lib pc tui_extio enabler vxinst uninst kitprogs)
    target_compile_options(${lib} PRIVATE ${VX_SANITIZE} -fsanitize=fuzzer-no-link)
  endforeach()
  target_link_options(pc PUBLIC ${VX_SANITIZE})
endif()

add_library(vx_fuzz_support STATIC ${VX_FUZZ_DIR}/sandbox.cpp)
target_link_libraries(vx_fuzz_support PUBLIC kitprogs)
target_include_directories(vx_fuzz_support PUBLIC ${VX_FUZZ_DIR})
target_compile_definitions(vx_fuzz_support PUBLIC VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
if(VX_FUZZ_ENGINE)
  target_compile_options(vx_fuzz_support PRIVATE ${VX_SANITIZE} -fsanitize=fuzzer-no-link)
endif()

foreach(name ${VX_FUZZ_TARGETS})
  set(src ${VX_FUZZ_DIR}/fuzz_${name}.cpp)

  add_executable(fuzz_${name}_replay ${src} ${VX_FUZZ_DIR}/replay_main.cpp)
  target_link_libraries(fuzz_${name}_replay PRIVATE vx_fuzz_support)
  # The engine as vxpc runs it (code it cannot translate is an invalid opcode).
  vx_static_engine(fuzz_${name}_replay)
  if(VX_FUZZ_ENGINE)
    target_compile_options(fuzz_${name}_replay PRIVATE ${VX_SANITIZE})
  endif()

  # Each replay runs in a folder of its own: the targets check that the
  # working folder is left alone, which a shared one could not show.
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME fuzz_${name}_replay
           COMMAND fuzz_${name}_replay ${VX_FUZZ_DIR}/corpus/${name}
           WORKING_DIRECTORY ${work})

  if(VX_FUZZ_ENGINE)
    add_executable(fuzz_${name} ${src})
    target_link_libraries(fuzz_${name} PRIVATE vx_fuzz_support)
    vx_static_engine(fuzz_${name})
    target_compile_options(fuzz_${name} PRIVATE ${VX_SANITIZE} -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endif()
endforeach()
