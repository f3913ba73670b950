; Writes at known cycles, with interrupts off from reset: tone 0 at period 1 (held high) is
; turned on at one cycle and off at another, so the output steps up and down there. The OUT
; instructions' first cycles, counted from the first instruction (cycle 0; where within its 11
; cycles an OUT reaches the chip is the machine's to say):
;   setup   di 4, ld a,n 7 + out (n),a 11 twice, ld bc,nn 10     -> the delay starts at 50
;   delay   N iterations of 26 cycles (dec bc 6, ld a,b 4, or c 4, jr nz 12), the last
;           taking 21 (jr nz not taken: 7)                         -> 26 x N - 5 cycles
;   step up ld a,n 7, then out (n),a                               -> starts at 52 + 26 x N
; With N = 5000 the first OUT starts at cycle 130,052 (frame 1, cycle 58,688 of 71,364). The
; second follows 11 + 10 + (26 x 1234 - 5) + 7 = 32,107 cycles later, at cycle 162,159
; (frame 2, cycle 19,431): 430.5 samples apart at 48 kHz and 3,579,545 Hz.
         include "common.inc"

PSG      equ 0x7F

         org 0
         di
         ld a, 0x81
         out (PSG), a             ; tone 0 period low bits 1
         ld a, 0x00
         out (PSG), a             ; period 0x001: held high (attenuation still 15 at power-on)
         ld bc, 5000
delay1:  dec bc
         ld a, b
         or c
         jr nz, delay1
         ld a, 0x90
         out (PSG), a             ; attenuation 0: the level steps up
         ld bc, 1234
delay2:  dec bc
         ld a, b
         or c
         jr nz, delay2
         ld a, 0x9F
         out (PSG), a             ; attenuation 15: the level steps down
         jr $
