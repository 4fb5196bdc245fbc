# Runs a routine, reads NEW.BIN over it through function 3Fh and runs it
# again: the second call must run the bytes the host put there.
.include "dos.inc"
  call target
  mov $name, %dx
  mov $0x3D00, %ax
  int $0x21
  jc fail
  mov %ax, %bx
  mov $target, %dx
  mov $16, %cx
  dos 0x3F
  jc fail
  dos 0x3E
  call target
  call put_crlf
  exit 0
fail:
  call put_hex
  exit 1
target:
  mov $'O', %dl
  mov $2, %ah
  int $0x21
  ret
  .fill 16, 1, 0x90
name: .asciz "NEW.BIN"
.include "util.inc"
