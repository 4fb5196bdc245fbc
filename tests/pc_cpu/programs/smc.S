# Code that the program itself writes and rewrites with ordinary stores. Prints
# one letter per step; each must be the one the bytes stored last say.
#  A: a page filled with data stores first, then a routine stored into it
#  B: one byte of that routine changed by a store, called again
#  C: the routine changed twice between two calls
#  D: an instruction that changes the next one in the same block
#  E: stores around a routine (same page, other bytes) leave it running
#  F: a routine stored over one that ran, in a page the CPU had dropped
.include "dos.inc"
  # Data stores all over the buffer's page before any code is there.
  mov $buffer, %di
  mov $2048, %cx
fill:
  movw $0x9090, (%di)
  add $2, %di
  loop fill
  # mov dl, 'A'; ret
  mov $buffer, %di
  movb $0xB2, 0(%di)
  movb $'A', 1(%di)
  movb $0xC3, 2(%di)
  call show
  movb $'B', buffer+1
  call show
  movb $'X', buffer+1
  movb $'C', buffer+1
  call show
  # mov byte [next+1], 'D' changes the immediate of the mov just after it.
  movb $'Z', next+1
  call selfmod
  mov %al, %dl
  call put_dl
  # Bytes beside the routine change; it stays what it is.
  movb $'E', buffer+1
  mov $buffer+16, %di
  mov $64, %cx
beside:
  movb $0x90, (%di)
  inc %di
  loop beside
  call show
  # A new routine over the old one: mov dl, 'F'; nop; ret
  movb $0xB2, buffer
  movb $'F', buffer+1
  movb $0x90, buffer+2
  movb $0xC3, buffer+3
  call show
  call put_crlf
  exit 0

show:
  call buffer
put_dl:
  mov $2, %ah
  int $0x21
  ret

selfmod:
  movb $'D', %cs:next+1
next:
  mov $'?', %al
  ret

.include "util.inc"
  # The buffer lies on a page of its own.
  .balign 4096
buffer:
  .fill 4096, 1, 0
