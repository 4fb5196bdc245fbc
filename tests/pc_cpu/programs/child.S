# Prints its command tail in brackets and its own path from the environment,
# then ends with code 42.
.include "dos.inc"
  mov $'[', %dl
  dos 0x02
  mov $0x81, %dx
  mov 0x80, %cl
  xor %ch, %ch
  mov $1, %bx
  dos 0x40
  mov $']', %dl
  dos 0x02
  call put_crlf
  # The environment: strings, an empty one, a word, the path.
  mov 0x2C, %es
  xor %di, %di
1:
  cmpb $0, %es:(%di)
  je 2f
3:
  inc %di
  cmpb $0, %es:-1(%di)
  jne 3b
  jmp 1b
2:
  add $3, %di
4:
  mov %es:(%di), %dl
  test %dl, %dl
  jz 5f
  dos 0x02
  inc %di
  jmp 4b
5:
  call put_crlf
  exit 42
.include "util.inc"
