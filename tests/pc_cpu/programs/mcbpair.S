# Two memory blocks that point at each other: the program shrinks its block,
# allocates one after it and gives that one a size that wraps round to the
# program's own block. Freeing it joins free blocks, which must end.
.include "dos.inc"
  mov $0x0FFE, %sp
  mov $0x100, %bx
  dos 0x4A                      # the program keeps 4 KB
  jc fail
  mov $0x10, %bx
  dos 0x48                      # a block right after it
  jc fail
  mov %ax, %es                  # ES = the new block
  mov %cs, %bx
  dec %bx                       # BX = the program's MCB
  mov %ax, %dx
  dec %dx                       # DX = the new block's MCB
  push %es
  mov %dx, %es
  movb $'M', %es:0
  # size = program MCB - new MCB - 1 (mod 10000h): its next block is the program's
  mov %bx, %ax
  sub %dx, %ax
  dec %ax
  mov %ax, %es:3
  pop %es
  dos 0x49                      # free it
  call put_hex
  call put_crlf
  exit 0
fail:
  print failed
  exit 1
failed: .ascii "could not set up\r\n$"
.include "util.inc"
