; A battery save as a game keeps one: maps the cartridge RAM into slot 2 (RAM control 0x08) and
; adds 1 to its first byte, once, then waits. What the RAM held before (a save file) plus 1 is
; what a front end should find in it afterwards.
         include "common.inc"
         org 0
         jp start

         org 0x100
start:   di
         ld a, 0x08
         ld (0xFFFC), a
         ld hl, 0x8000
         inc (hl)
wait:    jr wait
