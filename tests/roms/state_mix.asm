; A cartridge that keeps every part of the machine busy, for the save-state tests: the picture
; scrolls and pages switch every frame, cartridge RAM is mapped and counts frames, and a line
; interrupt near the bottom of the picture starts a handler long enough to run past the frame
; end, so a state taken between frames catches the CPU inside it (its busy loop sits at
; 0x0200-0x023F).
;
;   RESULT+0      counts for ever in the main loop
;   RESULT+1      the V counter the main loop last read
;   RESULT+2      line interrupts taken
;   0x8000        (cartridge RAM) frames counted by the frame interrupt
        include "common.inc"

        org 0x0000
        di
        im 1
        jp start

        org 0x0038
irq:    push af
        in a, (VDPCTRL)          ; tells the two interrupts apart and ends the request
        rlca
        jp nc, line_irq
        ld a, (0x8000)           ; frame interrupt: count in cartridge RAM,
        inc a
        ld (0x8000), a
        out (VDPCTRL), a         ; scroll by the count,
        ld a, 0x88
        out (VDPCTRL), a
        ld a, (0x8000)           ; and show page 1 or 2 in slot 1
        and 1
        inc a
        ld (0xFFFE), a
        pop af
        ei
        reti

        org 0x0066
        retn

start:  ld sp, 0xDFF0
        ld a, 0x08
        ld (0xFFFC), a           ; cartridge RAM into slot 2
        xor a
        ld (0x8000), a
        ; VRAM from 0 to 0x3FFF: a pattern that gives varied tiles, names and sprites.
        xor a
        out (VDPCTRL), a
        ld a, 0x40
        out (VDPCTRL), a
        ld hl, 0
fill:   ld a, l
        xor h
        rrca
        out (VDPDATA), a
        inc hl
        ld a, h
        cp 0x40
        jr nz, fill
        ; Colour RAM: 32 different colours.
        xor a
        out (VDPCTRL), a
        ld a, 0xC0
        out (VDPCTRL), a
        ld b, 32
        ld a, 7
cram:   out (VDPDATA), a
        add a, 11
        djnz cram
        ; The sprite table at 0x3F00 keeps its pattern bytes but ends after eight entries.
        ld a, 0x08
        out (VDPCTRL), a
        ld a, 0x7F
        out (VDPCTRL), a
        ld a, 0xD0
        out (VDPDATA), a
        VDPREG 0, 0x16           ; line interrupts, left column blank
        VDPREG 10, 191           ; line 191 only
        VDPREG 1, 0x62           ; display on, frame interrupt, 8 x 16 sprites
        ei
main:   ld hl, RESULT
        inc (hl)
        in a, (0x7E)
        ld (RESULT+1), a
        jr main

        org 0x0200
; A line interrupt: some 30,000 cycles of counting, so the one of line 191 ends after the
; frame does.
line_irq:
        push bc
        push hl
        ld hl, RESULT+2
        inc (hl)
        ld c, 9
wait1:  ld b, 0
wait2:  djnz wait2
        dec c
        jr nz, wait1
        pop hl
        pop bc
        pop af
        ei
        reti

        ; Three pages, each byte of pages 1 and 2 telling its page.
        org 0x4000
        ds 0x4000, 0x11
        ds 0x4000, 0x22
