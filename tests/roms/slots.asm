; Port 0x3E's switches for the cartridge slot and work RAM, as console-identification code
; uses them, and the byte a start-up program leaves at 0xC000.
;
;   PROBE+0  0xC000 as the cartridge finds it: the port 0x3E value the start-up program left
;            (0xAB), or 0 where nothing did
;   PROBE+1  0x0000 and PROBE+2 0x7FF0 read from work RAM code with the cartridge switched off
;            (0xEB to 0x3E): 0xFF, an open bus
;   PROBE+3  0x0000 again once switched back on (0xAB): the cartridge's first byte, 0xF3
;   PROBE+4  0xC000 read with work RAM switched off (0xBB): 0xFF
;   PROBE+5  a work RAM byte written 0x55 while switched off, read back once on: still 0x11
;   RESULT+0 (after PROBE+0 is kept) 1 once everything is kept
;
; A console that ignores the switches reads the cartridge and work RAM throughout: 0xF3, 0x54
; ('T' of the header), 0xF3, 0xAB or 0, 0x55.

        include "common.inc"

MEMCTRL equ 0x3E
PROBE   equ 0xC100
SPARE   equ 0xC180
RAMCODE equ 0xC200

        org 0x0000
        di
        im 1
        jp start

        org 0x0066
        retn

start:  ld a, (0xC000)             ; before anything is written to work RAM
        ld (PROBE), a
        ld sp, 0xDFF0
        ld hl, offcode             ; the cartridge-off test runs from work RAM
        ld de, RAMCODE
        ld bc, offend - offcode
        ldir
        call RAMCODE
        ld a, (0x0000)
        ld (PROBE + 3), a

        ld a, 0x11
        ld (SPARE), a
        ld a, 0xBB                 ; work RAM off: no stack, no RAM, registers only
        out (MEMCTRL), a
        ld a, (0xC000)
        ld b, a
        ld a, 0x55
        ld (SPARE), a
        ld a, 0xAB
        out (MEMCTRL), a
        ld a, b
        ld (PROBE + 4), a
        ld a, (SPARE)
        ld (PROBE + 5), a
        ld a, 1
        ld (RESULT), a
wait:   jr wait

; Copied to RAMCODE: the cartridge off, two reads of it, the cartridge on again.
offcode:
        ld a, 0xEB
        out (MEMCTRL), a
        ld a, (0x0000)
        ld (PROBE + 1), a
        ld a, (0x7FF0)
        ld (PROBE + 2), a
        ld a, 0xAB
        out (MEMCTRL), a
        ret
offend:

        org 0x7FF0
        db "TMR SEGA", 0, 0, 0, 0, 0, 0, 0, 0x4C
