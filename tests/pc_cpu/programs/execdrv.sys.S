# A driver whose INIT runs C:\CHILD.COM (EXEC), then says whether its own
# image is still as it was, and stays resident with all of it.
.include "dos.inc"
  char_driver "EXECDRV "
interrupt:
  pushal
  push %ds
  push %es
  mov %cs, %ax
  mov %ax, %ds
  mov %ax, %es
  mov %ax, tail_seg
  mov $child, %dx
  mov $block, %bx
  mov $0x4B00, %ax
  int $0x21
  mov %cs, %bx
  mov %bx, %ds
  jc failed
  cmpl $0x43455845, mark        # "EXEC"
  jne overwritten
  cmpl $0x20565244, mark+4      # "DRV "
  jne overwritten
  print intact
  jmp done
failed:
  call put_hex
  print exec_failed
  jmp done
overwritten:
  print over
done:
  les request, %bx
  movw $image_end, %es:0x0E(%bx)
  mov %cs, %es:0x10(%bx)
  movw $0x0100, %es:3(%bx)
  pop %es
  pop %ds
  popal
  lret
child: .asciz "C:\\CHILD.COM"
tail: .byte 5
  .ascii " boot\r"
block:
  .word 0
  .word tail
tail_seg: .word 0
  .word 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF
intact: .ascii "EXECDRV: image intact\r\n$"
over: .ascii "EXECDRV: image overwritten\r\n$"
exec_failed: .ascii " EXECDRV: EXEC failed\r\n$"
.include "util.inc"
mark: .ascii "EXECDRV keeps this text"
image_end:
