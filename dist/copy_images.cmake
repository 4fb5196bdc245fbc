# cmake -DFROM=dir -DTO=dir -DNAMES=A,B -P copy_images.cmake
# Copies the named program images; a missing one stops the build.
string(REPLACE "," ";" names "${NAMES}")
foreach(name ${names})
  if(NOT EXISTS ${FROM}/${name})
    message(FATAL_ERROR "program image ${name} was not written by vxpc images")
  endif()
  file(COPY ${FROM}/${name} DESTINATION ${TO})
endforeach()
