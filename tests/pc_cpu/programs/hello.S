# Prints through function 09h and ends with code 7.
.include "dos.inc"
  print msg
  exit 7
msg: .ascii "Hello from x86\r\n$"
