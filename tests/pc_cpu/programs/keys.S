# Reads two keys through int 16h and echoes them with their scan codes.
.include "dos.inc"
  mov $2, %si
1:
  xor %ah, %ah
  int $0x16
  call put_hex
  mov $' ', %dl
  dos 0x02
  dec %si
  jnz 1b
  call put_crlf
  exit 0
.include "util.inc"
