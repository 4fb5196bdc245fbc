# Ctrl-Break as DOS delivers it. The first tail character picks the int 23h
# handler: i = counts and IRETs, c = RETF with carry clear, r = RETF with
# carry set, none = DOS's own. Waits for a key (the Ctrl-Break), then makes a
# console call (int 21h 0Bh), which runs int 23h; then prints "after", the key,
# the BIOS break flag and how often the handler ran, and ends with status 5.
.include "dos.inc"
  mov 0x82, %al
  mov $handler_i, %dx
  cmp $'i', %al
  je hook
  mov $handler_c, %dx
  cmp $'c', %al
  je hook
  mov $handler_r, %dx
  cmp $'r', %al
  jne ready
hook:
  mov $0x2523, %ax
  int $0x21
ready:
  print ready_text
  xor %ah, %ah
  int $0x16
  mov %ax, key
  dos 0x0B
  print after_text
  mov key, %ax
  call put_hex
  push %es
  mov $0x40, %ax
  mov %ax, %es
  mov %es:0x71, %al
  pop %es
  and $0x80, %ax
  call put_hex
  mov count, %ax
  call put_hex
  call put_crlf
  exit 5
handler_i:
  incw %cs:count
  iret
handler_c:
  incw %cs:count
  clc
  retf
handler_r:
  incw %cs:count
  stc
  retf
ready_text: .ascii "ready\r\n$"
after_text: .ascii "after $"
key: .word 0
count: .word 0
.include "util.inc"
