# System functions: version (30h, 33h 06h), switch character (37h), the
# Windows check of 2Fh, the PSP (51h, 62h), an unknown function twice (carry
# and error 1), a vector set with 25h and read back with 35h.
.include "dos.inc"
  mov $0x3000, %ax
  int $0x21
  call put_hex
  mov $0x3306, %ax
  int $0x21
  mov %bx, %ax
  call put_hex
  mov $0x3700, %ax
  int $0x21
  mov $0x02, %ah
  int $0x21                      # DL is the switch character
  call put_crlf
  mov $0x1600, %ax
  int $0x2F
  call put_hex
  mov $0x5100, %ax
  int $0x21
  mov %cs, %ax
  cmp %ax, %bx
  jne bad
  mov $0x6200, %ax
  int $0x21
  mov %cs, %ax
  cmp %ax, %bx
  jne bad
  call put_crlf
  mov $2, %cx
1:
  mov $0x7700, %ax
  stc
  cmc
  int $0x21
  jnc bad
  call put_hex
  loop 1b
  call put_crlf
  mov $0x2560, %ax
  mov $0x1234, %dx
  int $0x21
  mov $0x3560, %ax
  int $0x21
  mov %bx, %ax
  call put_hex
  mov %es, %ax
  mov %cs, %bx
  cmp %ax, %bx
  jne bad
  call put_crlf
  exit 0
bad:
  exit 1
.include "util.inc"
