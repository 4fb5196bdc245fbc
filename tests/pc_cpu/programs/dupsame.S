# Force duplicate (46h) onto a handle whose table byte already names the same
# file: the program copies its own table entry, then forces the duplicate.
# The file must stay open through both handles.
.include "dos.inc"
  mov $name, %dx
  xor %cx, %cx
  dos 0x3C                      # create DUP.TXT
  jc fail
  mov %ax, %si                  # SI = the handle
  dos 0x62                      # BX = PSP
  mov %bx, %es
  mov %si, %bx
  mov %es:0x18(%bx), %al
  mov %al, %es:0x18+19          # handle 19 names the same file
  mov %si, %bx
  mov $19, %cx
  dos 0x46
  jc fail
  mov %si, %bx
  mov $text, %dx
  mov $4, %cx
  dos 0x40                      # write through the first handle
  jc fail
  mov $19, %bx
  mov $text, %dx
  mov $4, %cx
  dos 0x40                      # and through the second
  jc fail
  mov %si, %bx
  dos 0x3E
  jc fail
  print done
  exit 0
fail:
  call put_hex
  print failed
  exit 1
name: .asciz "DUP.TXT"
text: .ascii "data"
done: .ascii "both handles wrote\r\n$"
failed: .ascii " failed\r\n$"
.include "util.inc"
