; Seed cartridge for the fuzzer: it sets every VDP register that does something, fills
; VRAM (the patterns of 64 tiles and the name table) and colour RAM, keeps line and frame
; interrupts coming, and works all four paging registers (cartridge RAM in slot 2 included),
; so that mutations start out deep in the VDP and the paging code rather than having to
; discover the port numbers first. Four pages long, so the paging registers have pages to
; choose from; everything up to the main loop runs within the fuzzers' first frame or two.
VDPDATA  equ 0xBE
VDPCTRL  equ 0xBF
VCOUNTER equ 0x7E
JOYPAD   equ 0xDC
STATE    equ 0xC000

         org 0
         di
         im 1
         ld sp, 0xDFF0
         jp start

         org 0x38
         push af                 ; line and frame interrupts: acknowledge and move the scroll
         in a, (VDPCTRL)
         in a, (VCOUNTER)
         out (VDPCTRL), a
         ld a, 0x88
         out (VDPCTRL), a
         pop af
         ei
         reti

         org 0x66
         retn

         org 0x100
start:   ld hl, regs             ; registers 0-10 from the table
         ld b, regs_end - regs
         ld c, VDPCTRL
         otir
         xor a                   ; patterns of tiles 0-63 from ROM bytes
         out (VDPCTRL), a
         ld a, 0x40
         out (VDPCTRL), a
         ld hl, 0x0000
         ld c, VDPDATA
         ld d, 8
         ld b, 0
tiles:   otir
         dec d
         jr nz, tiles
         xor a                   ; the name table at 0x3800, 7 x 256 bytes of ROM
         out (VDPCTRL), a
         ld a, 0x78
         out (VDPCTRL), a
         ld d, 7
names:   otir
         dec d
         jr nz, names
         ld hl, sprites          ; sprite attribute table at 0x3F00
         xor a
         out (VDPCTRL), a
         ld a, 0x7F
         out (VDPCTRL), a
         ld b, sprites_end - sprites
         otir
         xor a                   ; colour RAM, all 32 entries
         out (VDPCTRL), a
         ld a, 0xC0
         out (VDPCTRL), a
         ld b, 32
         ld a, 0x15
cram:    out (VDPDATA), a
         add a, 7
         djnz cram
         xor a                   ; read back through the read-ahead buffer
         out (VDPCTRL), a
         out (VDPCTRL), a
         in a, (VDPDATA)
         in a, (VDPDATA)
         ld a, 0x08              ; cartridge RAM into slot 2, write it, map the ROM back
         ld (0xFFFC), a
         ld hl, 0x8000
         ld (hl), 0x5A
         ld a, 0x0C
         ld (0xFFFC), a
         xor a
         ld (0xFFFC), a
         ld a, 1
         ld (0xFFFD), a
         ld a, 2
         ld (0xFFFE), a
         ld a, 3
         ld (0xFFFF), a
         ei
loop:    ld a, (STATE)           ; every pass: a page, a register, the joypad
         inc a
         ld (STATE), a
         and 3
         ld (0xFFFF), a
         ld a, (STATE)
         out (VDPCTRL), a
         and 0x0F
         or 0x80
         out (VDPCTRL), a
         in a, (JOYPAD)
         ld (STATE+1), a
         ld ix, STATE
         ld iy, STATE
         rlc (ix+2)
         set 1, (iy+3)
         ld a, (0x8000)
         ld (STATE+4), a
         jr loop

regs:    db 0x78, 0x80           ; sprite shift, line irq, left column, scroll locks
         db 0x63, 0x81           ; display on, frame irq, 8x16 sprites, zoom
         db 0xFF, 0x82           ; name table at 0x3800
         db 0xFF, 0x85           ; sprite attributes at 0x3F00
         db 0xFB, 0x86           ; sprite patterns from tile 0
         db 0x03, 0x87           ; left column colour
         db 0x85, 0x88           ; horizontal scroll
         db 0xE3, 0x89           ; vertical scroll
         db 0x10, 0x8A           ; a line interrupt every 17 lines
regs_end:

sprites: db 0, 8, 16, 24, 100, 150, 180, 191, 200, 0xD0
         ds 0x80 - 10, 0x40
         db 0, 0, 8, 1, 248, 2, 255, 3, 128, 4, 250, 5, 10, 6, 20, 7
         db 30, 8, 40, 9
sprites_end:

         org 0x4000
         ds 0x4000, 0x11         ; page 1
         ds 0x4000, 0x22         ; page 2
         ds 0x4000, 0x33         ; page 3
