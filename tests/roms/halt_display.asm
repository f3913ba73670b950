; The display and the frame interrupt on, interrupts disabled in the CPU, then HALT. The
; silicon stays halted (only an accepted interrupt or an NMI ends a HALT); the specified CPU
; leaves HALT when the request rises and runs on. Past the HALT the cartridge keeps the V
; counter and how often it got there, then jumps back to start, as a program that expects
; the HALT to hold would.
;
;   RESULT+0  times past the HALT
;   RESULT+1  the V counter just past the latest HALT
;   RESULT+2  0x38 if 0x0038 ever ran
         include "common.inc"
         org 0
         jp start

         org 0x38
         ld a, 0x38
         ld (RESULT+2), a
         jr $

         org 0x100
start:   di
         im 1
         ld sp, 0xDFF0
         in a, (VDPCTRL)         ; no request left over from the round before
         VDPREG 1, 0x60          ; display and frame interrupt on
         halt
         in a, (0x7E)
         ld (RESULT+1), a
         ld a, (RESULT)
         inc a
         ld (RESULT), a
         jr start
