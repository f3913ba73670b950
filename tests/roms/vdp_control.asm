; The VDP's control and data ports as one command word, as test-suite cartridges probe them:
;
;   RESULT+1  a read right after a data write: the written byte 0x99 on the real chip (a write
;             passes through the read buffer), the byte read ahead before it (0x11) otherwise
;   RESULT+2  VRAM 0x0205 after a lone first byte 0x05, then a data write 0x77: 0x77 where the
;             first byte went into the address at once, 0 otherwise
;   RESULT+3  VRAM 0x0200 after the same: 0 on the real chip, 0x77 otherwise
;   RESULT+4  VRAM 0x0F00 after a write to register 15 (0x00, 0x8F) and a data write 0x5A:
;             0x5A where the register write set the address, 0 otherwise
;   RESULT+0  1 once everything is kept

        include "common.inc"

        org 0x0000
        di
        im 1
        jp start

        org 0x0066
        retn

start:  ld sp, 0xDFF0
        in a, (VDPCTRL)
        ld a, 0x00                 ; VRAM 0x0100 = 0x11, 0x22
        out (VDPCTRL), a
        ld a, 0x41
        out (VDPCTRL), a
        ld a, 0x11
        out (VDPDATA), a
        ld a, 0x22
        out (VDPDATA), a
        ld a, 0x00                 ; read from 0x0100: buffer 0x11
        out (VDPCTRL), a
        ld a, 0x01
        out (VDPCTRL), a
        ld a, 0x99
        out (VDPDATA), a
        in a, (VDPDATA)
        ld (RESULT + 1), a

        ld a, 0x00                 ; write address 0x0200
        out (VDPCTRL), a
        ld a, 0x42
        out (VDPCTRL), a
        ld a, 0x05                 ; a first byte alone, abandoned by the data write
        out (VDPCTRL), a
        ld a, 0x77
        out (VDPDATA), a
        ld hl, 0x0205
        call peek
        ld (RESULT + 2), a
        ld hl, 0x0200
        call peek
        ld (RESULT + 3), a

        ld a, 0x00                 ; register 15 = 0, then a data write
        out (VDPCTRL), a
        ld a, 0x8F
        out (VDPCTRL), a
        ld a, 0x5A
        out (VDPDATA), a
        ld hl, 0x0F00
        call peek
        ld (RESULT + 4), a

        ld a, 1
        ld (RESULT), a
wait:   jr wait

; A = VRAM[HL]: the read set-up fetches that byte into the buffer and the read answers it,
; on both chips.
peek:   ld a, l
        out (VDPCTRL), a
        ld a, h
        out (VDPCTRL), a
        in a, (VDPDATA)
        ret
