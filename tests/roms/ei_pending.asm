; EI takes effect at once: a request already pending is accepted before the instruction that
; follows EI. The program waits with interrupts off for longer than a frame (the frame
; interrupt rises on line 193 and stays up), then enables them. RESULT+0 = 1 once the
; instruction after EI has run; the handler stores its return address at RESULT+16/17 and
; what RESULT+0 held at that moment at RESULT+18.
         include "common.inc"
         org 0
         jp start

         org 0x38
         pop hl
         ld (RESULT+16), hl
         ld a, (RESULT)
         ld (RESULT+18), a
         jr $

         org 0x100
start:   di
         im 1
         ld sp, 0xDFF0
         VDPREG 1, 0x20
         ld bc, 0x1000           ; 4096 x 24 cycles: more than one frame
delay:   dec bc
         ld a, b
         or c
         jr nz, delay
         ei
after_ei:
         ld a, 1
         ld (RESULT), a
         jr $

         org 0x3FF0
         dw after_ei             ; where the test finds the expected return address
