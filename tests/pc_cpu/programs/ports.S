# Port and device-memory accesses: byte and word OUT/IN, a window at D000h.
.include "dos.inc"
  mov $0x3E0, %dx
  xor %al, %al
  out %al, %dx
  inc %dx
  in %dx, %al
  mov $0x3E0, %dx
  mov $0x0102, %ax
  out %ax, %dx
  in %dx, %ax
  mov $0xD000, %ax
  mov %ax, %es
  mov %es:0, %al
  movb $0x41, %es:0x10
  exit 0
