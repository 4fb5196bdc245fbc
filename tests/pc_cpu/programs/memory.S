# Memory blocks: allocate, write, free; an impossible request reports the
# largest block; growing the program's own block in place.
.include "dos.inc"
  mov $0x0FFE, %sp
  mov $0x100, %bx
  dos 0x4A                      # shrink to 4 KB
  jc fail
  mov $0x200, %bx
  dos 0x48
  jc fail
  mov %ax, %es
  movw $0xBEEF, %es:0
  dos 0x49
  jc fail
  mov $0xFFFF, %bx
  dos 0x48
  jnc fail
  call put_hex                  # error 8
  call put_crlf
  mov $0x1000, %bx
  mov %cs, %ax
  mov %ax, %es
  dos 0x4A                      # grow back to 64 KB
  jc fail
  print grown
  exit 0
fail:
  call put_hex
  print failed
  exit 1
failed: .ascii " failed\r\n$"
grown: .ascii "grown in place\r\n$"
.include "util.inc"
