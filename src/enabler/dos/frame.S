/* The enabler's frame: the load image begins with a device-driver header, so
   that one file serves a DEVICE= line and the command line. Fixed offsets:
   0000h header, 0012h request pointer, 0016h/0018h caller SS/SP, 001Ah the
   strategy routine, 0080h the command tail, 0100h the driver start-up stack
   ("DrvStack" x 128, top 0500h), 0500h the interrupt routine (175 bytes),
   05AFh the program entry, 05B4h Driver_Flag. Registers are saved 32 bits
   wide: the logic is 386 code and uses their upper halves. */
        .code16
        .section .start, "ax"
        .globl  _start, Driver_Flag, vx_frame_return, vx_divide_error
        .globl  vx_strategy, vx_interrupt, vx_entry
_start:
        .word   0xFFFF, 0xFFFF          /* next driver */
        .word   0xC800                  /* character device, IOCTL, open/close/removable */
        .word   vx_strategy
        .word   vx_interrupt
        .ascii  "VXPCCARD"
request:        .word 0, 0              /* 0012h: ES:BX from the strategy call */
caller_ss:      .word 0                 /* 0016h */
caller_sp:      .word 0                 /* 0018h */

vx_strategy:                               /* 001Ah, 11 bytes */
        movw    %bx, %cs:request
        movw    %es, %cs:request+2
        lret

        .org    0x80, 0
tail:   .byte   0, 0x0D                 /* length 0, CR: an empty tail */

        .org    0x100, 0
drv_stack:
        .rept   128
        .ascii  "DrvStack"
        .endr
drv_stack_top:

/* 0500h: DOS's request. Steps 2-4 use no stack; the logic then runs from the
   program entry on the DrvStack stack until the start-up moves it. */
vx_interrupt:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        pushfl
        movw    %cs, %ax
        movw    %ax, %ds
        lesw    request, %bx
        movw    $0x8003, %ax            /* any request but INIT: error, unknown command */
        cmpb    $0, %es:2(%bx)
        jne     status
        /* The DEVICE= text from its first blank on becomes the tail; only a
           blank separates the path from the options. */
        lesw    %es:0x12(%bx), %di
        movw    $126, %cx
1:      movb    %es:(%di), %al
        cmpb    $0x0D, %al
        je      no_blank
        testb   %al, %al
        jz      no_blank
        cmpb    $' ', %al
        je      2f
        incw    %di
        loop    1b
        jmp     no_blank
2:      movw    $tail+1, %si
        xorw    %cx, %cx
3:      movb    %es:(%di), %al
        cmpb    $0x0D, %al
        je      4f
        testb   %al, %al
        jz      4f
        movb    %al, (%si)
        incw    %si
        incw    %di
        incw    %cx
        cmpw    $127, %cx
        jb      3b
4:      movb    %cl, tail
        movb    $0x0D, (%si)
no_blank:
        movb    $0xFF, Driver_Flag
        movw    %ss, caller_ss
        movw    %sp, caller_sp
        movw    %cs, %ax
        cli
        movw    %ax, %ss
        movl    $drv_stack_top, %esp
        sti
        movw    %ax, %es
        jmp     vx_entry
step7:  /* back from the logic with R in AX; vectors are already restored */
        cli
        movw    %cs:caller_ss, %ss
        movw    %cs:caller_sp, %sp
        sti
status: lesw    %cs:request, %bx
        orb     $0x01, %ah              /* done */
        movw    %ax, %es:3(%bx)
        movw    $0, %es:0x0E(%bx)       /* break address image:0000h, nothing stays */
        movw    %cs, %es:0x10(%bx)
        popfl
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        lret
        .org    0x5AF, 0x90

/* 05AFh: the program entry, for both modes (ES = PSP, or the image in
   driver mode). */
vx_entry:
        cld
        .byte   0xE9                    /* jmp near start: Driver_Flag follows */
        .word   start - (. + 2)
        nop
Driver_Flag:                            /* 05B4h */
        .byte   0

start:
        movw    %es, %bx
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %bx, dosrt_psp
        /* The 64 KB from the image on must be ours (in driver mode the top of
           memory reads FFFFh from the device header). */
        movw    %es:2, %dx
        subw    %ax, %dx
        jb      no_memory
        cmpw    $0x1000, %dx
        jb      no_memory
        movw    %ax, %es
        cli
        movw    %ax, %ss
        movl    $0xFFF0, %esp           /* the 4096-byte stack at the top of the segment */
        sti
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        xorl    %ebp, %ebp
        calll   vxpoint_start           /* never returns */
no_memory:
        movw    $memory_text, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C03, %ax
        int     $0x21

/* R (a word on the stack) to the interrupt routine's step 7. */
vx_frame_return:
        movw    4(%esp), %ax
        jmp     step7

/* Vector 0: the run time's message, then the end of the run by the frame's
   own path, on a fresh stack. */
vx_divide_error:
        cld
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cli
        movw    %ax, %ss
        movl    $0xFFF0, %esp
        sti
        calll   vxpoint_divide_error

memory_text:
        .ascii  "Not enough memory\r\n$"
