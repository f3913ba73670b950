; A tone from the start, then the debug trap's address once after about 1.4 s (three
; countdowns of 65,536 x 26 cycles), then the tone on for ever: with --debug-trap the window
; opens its box there, and the sound must be silent while the box is open and come back after.
         include "common.inc"

PSG      equ 0x7F

         org 0
         di
         ld hl, tone
         ld b, 3
         ld c, PSG
         otir
         ld d, 3
count:   ld bc, 0
delay:   dec bc
         ld a, b
         or c
         jr nz, delay
         dec d
         jr nz, count
         jp 0x0522

tone:    db 0x8E, 0x0F, 0x90      ; tone 0 at period 0x0FE (440.4 Hz), full volume

         org 0x0522
         nop                      ; passed once
forever: jr forever
