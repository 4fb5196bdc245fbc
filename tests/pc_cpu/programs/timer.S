# Hooks 1Ch (chaining to the old handler), waits with HLT until it has seen
# three ticks, restores the vector; then masks interrupts over a long loop and
# shows that the BIOS count did not move meanwhile.
.include "dos.inc"
  mov $0x351C, %ax
  int $0x21
  mov %bx, old
  mov %es, old+2
  mov $handler, %dx
  mov $0x251C, %ax
  int $0x21
  sti
1:
  hlt
  cmpw $3, count
  jb 1b
  push %ds
  lds old, %dx
  mov $0x251C, %ax
  int $0x21
  pop %ds
  print seen
  # Masked: ticks are lost.
  xor %ax, %ax
  mov %ax, %es
  cli
  mov %es:0x46C, %si
  mov $200, %bx
2:
  xor %cx, %cx
3:
  loop 3b
  dec %bx
  jnz 2b
  mov %es:0x46C, %di
  sti
  cmp %si, %di
  jne 4f
  print masked
4:
  # Polling the count: about two seconds.
  mov %es:0x46C, %si
  add $36, %si
5:
  cmp %es:0x46C, %si
  ja 5b
  print polled
  exit 0
handler:
  incw %cs:count
  ljmp *%cs:old
old: .word 0, 0
count: .word 0
seen: .ascii "three ticks seen\r\n$"
masked: .ascii "no tick while masked\r\n$"
polled: .ascii "two seconds polled\r\n$"
