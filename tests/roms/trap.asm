; Passes PC 0x0522 once, on line 0, and goes on: RESULT+0 = 1 after it.
         include "common.inc"
         org 0
         jp 0x0522

         org 0x0522
         ld a, 1
         ld (RESULT), a
         jr $
