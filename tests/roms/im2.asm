; Interrupt mode 2 takes the request by clearing both flip-flops, with no push and no jump.
; The program waits until LD A,I reports IFF2 clear, then records. RESULT+0 = 1 when the
; request was taken; RESULT+1 = 0x38 if 0x0038 ever ran; RESULT+2/3 = SP.
         include "common.inc"
         org 0
         jp start

         org 0x38
         ld a, 0x38
         ld (RESULT+1), a
         jr $

         org 0x100
start:   di
         im 2
         ld sp, 0xDFF0
         VDPREG 1, 0x20
         ei
wait:    ld a, i                 ; P/V := IFF2
         jp pe, wait
         ld a, 1
         ld (RESULT), a
         ld (RESULT+2), sp
         jr $
