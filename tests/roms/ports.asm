; The port map as a program sees it. Reads: RESULT+0.. = IN from 0xDC, 0xC0, 0xDD, 0xC1,
; 0x7F, 0xBD, then IN A,(C) with C = 0xDC and B = 0x55. Writes: VDP register 10 = 5 through
; OUT (C),r with C = 0xBF and B = 0x12; register 8 = 0x21 through port 0xBD; VRAM 0x0010 =
; 0x77 through port 0x03; a byte to the sound ports 0x7E/0x7F on the way.
         include "common.inc"
         org 0
         jp start

         org 0x100
start:   di
         in a, (0xDC)
         ld (RESULT+0), a
         in a, (0xC0)
         ld (RESULT+1), a
         in a, (0xDD)
         ld (RESULT+2), a
         in a, (0xC1)
         ld (RESULT+3), a
         in a, (0x7F)
         ld (RESULT+4), a
         in a, (0xBD)
         ld (RESULT+5), a
         ld bc, 0x55DC
         in a, (c)
         ld (RESULT+6), a

         ld a, 0x9F
         out (0x7F), a
         out (0x7E), a
         ld bc, 0x12BF
         ld a, 5
         out (c), a
         ld a, 0x8A
         out (c), a
         ld a, 0x21
         out (0xBD), a
         ld a, 0x88
         out (0xBD), a
         ld a, 0x10
         out (VDPCTRL), a
         ld a, 0x40               ; VRAM write at 0x0010
         out (VDPCTRL), a
         ld a, 0x77
         out (0x03), a
         jr $
