# Runs a loop of 32-bit code for many slices at offset 10000h of a code
# segment whose base is the program's own (above 5F0h), then returns to
# real mode and says so.
.include "dos.inc"
  # The loop goes to CS:10000h (ES = CS + 1000h).
  mov %cs, %ax
  add $0x1000, %ax
  mov %ax, %es
  mov $loop_start, %si
  xor %di, %di
  mov $(loop_end - loop_start), %cx
  cld
  rep movsb
  xor %eax, %eax
  mov %cs, %ax
  shl $4, %eax
  mov %eax, %ebx
  add $gdt, %eax
  mov %eax, gdtr+2
  mov %ebx, %eax
  mov %ax, gdt+0x08+2
  mov %ax, gdt+0x18+2
  shr $16, %eax
  mov %al, gdt+0x08+4
  mov %al, gdt+0x18+4
  mov %cs, %ax
  mov %ax, back+2
  cli
  lgdt gdtr
  mov %cr0, %eax
  or $1, %eax
  mov %eax, %cr0
  ljmpl *entry
.code32
loop_start:
  mov $3000000, %ecx
1:
  dec %ecx
  jnz 1b
  ljmp $0x18, $pm16
loop_end:
.code16
pm16:
  mov %cr0, %eax
  and $0xFFFFFFFE, %eax
  mov %eax, %cr0
  ljmp *%cs:back
rm:
  mov %cs, %ax
  mov %ax, %ds
  mov %ax, %ss
  sti
  print done
  exit 0
done: .ascii "back in real mode\r\n$"
.align 8
gdt:
  .quad 0
  .quad 0x00CF9A000000FFFF     # 08: 32-bit code, base patched
  .quad 0x00CF92000000FFFF     # 10: 32-bit data, flat
  .quad 0x00009A000000FFFF     # 18: 16-bit code, base patched
gdtr: .word 0x1F
  .long 0
entry: .long 0x10000
  .word 0x08
back: .word rm, 0
