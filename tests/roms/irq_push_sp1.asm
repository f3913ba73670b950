; An interrupt taken with SP = 0x0001 pushes through the paging registers: the low byte of
; PC goes to 0xFFFF (the slot-2 register) and the high byte to 0x0000 (ROM, dropped).
; The HALT sits at 0x0203, so the pushed PC is 0x0204 and 4 mod 3 pages selects page 1.
; RESULT+0 = the byte slot 2 shows at 0x8000 (0xA0 + page); RESULT+1 = what 0xFFFF reads;
; RESULT+2/3 = SP in the handler.
         include "common.inc"
         org 0
         jp start

         org 0x38
         ld a, (0x8000)
         ld (RESULT), a
         ld a, (0xFFFF)
         ld (RESULT+1), a
         ld (RESULT+2), sp
         jr $

         org 0x100
start:   di
         im 1
         VDPREG 1, 0x20
         ld sp, 0x0001
         ei
         jp halt_here

         org 0x0203
halt_here:
         halt

         org 0x4000
         db 0xA1                 ; page 1
         org 0x8000
         db 0xA2                 ; page 2
         org 0xBFFF
         db 0                    ; 48 KB: three pages
