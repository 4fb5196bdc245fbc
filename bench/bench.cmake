# Benchmarks of what users wait for: bench_vx (Google Benchmark). Not run by
# ctest; speed and memory are measured here and nowhere else.
#   cmake --build build --target bench_vx && build/bench_vx

find_package(benchmark QUIET)
if(benchmark_FOUND)
  file(GLOB VX_BENCH_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  add_executable(bench_vx EXCLUDE_FROM_ALL ${VX_BENCH_SRC})
  target_link_libraries(bench_vx PRIVATE kitprogs benchmark::benchmark benchmark::benchmark_main)
  vx_static_engine(bench_vx)
  target_compile_definitions(bench_vx PRIVATE VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VX_BUILD_DIR="${CMAKE_BINARY_DIR}")
else()
  message(STATUS "Google Benchmark not found: no bench_vx")
endif()
