/* Start-up of a one-segment EXE: DOS enters with ES = DS = the PSP and CS = SS
   = the image segment. Everything then addresses the image segment. */
        .code16
        .section .start, "ax"
        .globl  _start
_start:
        cld
        movw    %es, %bx                /* PSP */
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %bx, dosrt_psp
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    %ds, %ax
        cli
        movw    %ax, %ss
        movl    $0xFFF0, %esp
        sti
        /* Ctrl-C and Ctrl-Break end the program through exit, its clean-ups
           first; DOS puts the vector back at the program's end. */
        movw    $0x2523, %ax
        movw    $break_entry, %dx
        int     $0x21
        xorl    %ebp, %ebp
        calll   dosrt_start
1:      jmp     1b

#include "crt0_break.inc"
