; Finds the FM sound unit as the games' detection routine does, and plays a note on it.
;
; With the I/O chip switched off through port 0x3E (which otherwise answers reads in
; 0xC0-0xFF), it writes 0, 1, 2 and 3 to the audio control port 0xF2 and counts how many read
; back in the low two bits; then switches the I/O chip on again. Four matches: the unit, with
; both chips heard together (the Japanese console); two or three: a unit that plays alone;
; fewer: none.
;
;   RESULT+1  the matches, 0..4
;   RESULT+2  port 0xF2 read with the I/O chip on again: the joypad byte (0xFF, nothing held)
;   RESULT+0  1 once done
;
; When found (two matches or more), both chips are switched on (0x03) and channel 0 plays a
; sine from the user patch (modulator at TL 63, carrier ML 1, AR 15, sustained) at F-number
; 288, block 4: 436.96 Hz.

        include "common.inc"

MEMCTL  equ 0x3E
AUDIO   equ 0xF2
FMADDR  equ 0xF0
FMDATA  equ 0xF1
; Port 0x3E as the start-up program leaves it, and with the I/O chip (bit 2) off.
MEM_ON  equ 0xAB
MEM_OFF equ 0xAF

        org 0x0000
        di
        im 1
        jp start

        org 0x0066
        retn

start:  ld sp, 0xDFF0
        ld a, MEM_OFF
        out (MEMCTL), a
        ld bc, 0              ; b: value written, c: matches
probe:  ld a, b
        out (AUDIO), a
        in a, (AUDIO)
        and 3
        cp b
        jr nz, next
        inc c
next:   inc b
        ld a, b
        cp 4
        jr nz, probe
        ld a, MEM_ON
        out (MEMCTL), a
        ld a, c
        ld (RESULT + 1), a
        in a, (AUDIO)
        ld (RESULT + 2), a
        ld a, c
        cp 2
        jr c, done

        ld a, 3
        out (AUDIO), a
        ld hl, note
        ld b, (noteEnd - note) / 2
write:  ld a, (hl)
        out (FMADDR), a
        inc hl
        push hl               ; the chip wants 12 cycles after an address
        pop hl
        ld a, (hl)
        out (FMDATA), a
        inc hl
        ex (sp), hl           ; and 84 after data
        ex (sp), hl
        ex (sp), hl
        ex (sp), hl
        djnz write

done:   ld a, 1
        ld (RESULT), a
idle:   jr idle

note:   db 0x00, 0x20, 0x01, 0x21, 0x02, 0x3F, 0x03, 0x00
        db 0x04, 0xFF, 0x05, 0xFF, 0x06, 0x0F, 0x07, 0x0F
        db 0x30, 0x00, 0x10, 0x20, 0x20, 0x19
noteEnd:
