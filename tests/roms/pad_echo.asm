; Copies the joypad ports into work RAM for ever: RESULT+0 = IN from 0xDC (the first pad),
; RESULT+1 = IN from 0xDD (the second pad's port). A front end reads them back between frames.
         include "common.inc"
         org 0
         jp start

         org 0x100
start:   di
loop:    in a, (0xDC)
         ld (RESULT+0), a
         in a, (0xDD)
         ld (RESULT+1), a
         jr loop
