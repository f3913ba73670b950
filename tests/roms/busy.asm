; Keeps the CPU busy with ordinary work and no I/O, for throughput figures: table lookups,
; 16-bit arithmetic, block moves, stack traffic, IX-indexed loads and CB-group bit work.
         include "common.inc"
         org 0
         jp start

         org 0x100
start:   di
         ld sp, 0xDFF0
         ld ix, 0xC100
outer:   ld hl, 0x0000           ; sum a slice of ROM
         ld de, 0x0000
         ld b, 0
sum:     ld a, (hl)
         add a, e
         ld e, a
         adc a, d
         sub e
         ld d, a
         inc hl
         djnz sum
         ld (ix+0), e
         ld (ix+1), d
         push de
         push hl
         ld hl, 0x0000           ; copy 256 bytes of ROM into RAM
         ld de, 0xC200
         ld bc, 256
         ldir
         pop hl
         pop de
         ld b, 64
bits:    rlc (ix+0)
         bit 3, (ix+1)
         jr z, skip
         set 7, (ix+2)
skip:    srl (ix+3)
         djnz bits
         ld a, (RESULT)
         inc a
         ld (RESULT), a
         jr outer
