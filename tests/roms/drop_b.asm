; The cartridge dropped while another runs: RESULT+2 = 0xBB, RESULT+3 counts up for ever.
         include "common.inc"
         org 0
         ld a, 0xBB
         ld (RESULT+2), a
         ld hl, RESULT+3
count:   inc (hl)
         jr count
