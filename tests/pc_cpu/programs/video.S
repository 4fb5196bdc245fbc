# Writes video memory directly and through int 10h.
.include "dos.inc"
  mov $0xB800, %ax
  mov %ax, %es
  movw $0x1E58, %es:0          # 'X' yellow on blue at (1, 1)
  mov $0x02, %ah
  xor %bh, %bh
  mov $0x0409, %dx              # row 4, column 9 (0-based)
  int $0x10
  mov $0x0959, %ax              # 'Y' x 6 in attribute 2Fh
  mov $0x2F, %bl
  mov $6, %cx
  int $0x10
  mov $0x03, %ah
  int $0x10
  mov %dx, %ax                  # the cursor did not move
  call put_hex
  call put_crlf
  mov $0x0E5A, %ax              # teletype 'Z'
  int $0x10
  mov $0x0F, %ah
  int $0x10
  call put_hex                  # AH columns, AL mode
  call put_crlf
  exit 0
.include "util.inc"
