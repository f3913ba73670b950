; A counter the player steps: every new press of button 1 adds one to a count in work RAM,
; and the backdrop shows colour 3 + 5 x count (red first, then clearly different colours),
; so a save state taken before a press and loaded after it shows the earlier colour again.
;
;   RESULT+0      the count
;   RESULT+1      button 1 as last seen (0 held)
        include "common.inc"

        org 0x0000
        di
        jp start

        org 0x0100
start:  ld sp, 0xDFF0
        xor a
        ld (RESULT), a
        ld a, 0x10
        ld (RESULT+1), a
        VDPREG 1, 0x40           ; display on
loop:   in a, (0xDC)
        and 0x10                 ; button 1, active low
        ld hl, RESULT+1
        ld b, (hl)
        ld (hl), a
        jr nz, show              ; not held now
        ld a, b
        or a
        jr z, show               ; held before too
        ld a, (RESULT)
        inc a
        ld (RESULT), a
show:   xor a                    ; colour RAM address 0
        out (VDPCTRL), a
        ld a, 0xC0
        out (VDPCTRL), a
        ld a, (RESULT)
        ld b, a
        add a, a
        add a, a
        add a, b                 ; 5 x count
        add a, 3
        and 0x3F
        out (VDPDATA), a
        jr loop
