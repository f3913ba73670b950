; A HALT with interrupts disabled is left as soon as the VDP requests an interrupt, and no
; interrupt is taken. RESULT+0 = 1 once past the HALT; RESULT+1 = 0x38 if 0x0038 ever ran;
; RESULT+2/3 = SP after the HALT.
         include "common.inc"
         org 0
         jp start

         org 0x38
         ld a, 0x38
         ld (RESULT+1), a
         jr $

         org 0x100
start:   di
         im 1
         ld sp, 0xDFF0
         VDPREG 1, 0x20          ; frame interrupts on: the request rises on line 193
         halt
         ld a, 1
         ld (RESULT), a
         ld (RESULT+2), sp
         jr $
