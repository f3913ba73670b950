; A game with a battery save: at every start it maps its cartridge RAM, adds one to the byte
; at 0x8000 and shows that count as the backdrop colour (colour RAM entry 0), then waits. A
; fresh RAM gives colour 1, a save read back gives one more than the run before.
        include "common.inc"

        org 0x0000
        di
        jp start

        org 0x0100
start:  ld sp, 0xDFF0
        ld a, 0x08
        ld (0xFFFC), a           ; cartridge RAM into slot 2
        ld a, (0x8000)
        inc a
        ld (0x8000), a
        ld b, a
        xor a                    ; colour RAM address 0
        out (VDPCTRL), a
        ld a, 0xC0
        out (VDPCTRL), a
        ld a, b
        and 0x3F
        out (VDPDATA), a
        VDPREG 1, 0x40           ; display on
        jr $
