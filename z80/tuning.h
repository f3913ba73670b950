// The Z80 core's hints to the compiler, on only where SMS_TUNED is defined (CMake option
// SMS_TUNED, which the Makefile's optimized build turns on). Without it the core is the same
// program, compiled as the compiler sees fit: the debug, sanitizer and fuzz builds leave it
// off, since forcing every instruction body inline into the run loops makes their files slow
// to compile under instrumentation, and nothing they test depends on the hints.
//
//   SMS_Z80_INLINE                   on every instruction body and helper the run loops use
//   SMS_Z80_THREADED_LOOP            on the specified profile's run loop
//   SMS_Z80_THREADED_LOOP_HARDWARE   on the hardware profile's run loop
//   SMS_Z80_OPAQUE(x)                in Word and HighByte (cpu.h), around a byte's shift
//
// None of them changes what the core computes; each only steers code generation.
#pragma once

#if defined(SMS_TUNED)

// The instruction bodies are forced inline into the run loops, which is what lets the loop
// keep PC and the cycle count in host registers.
#define SMS_Z80_INLINE [[gnu::always_inline]] inline

// GCC's global common-subexpression pass hoists values across the threaded loop's computed
// jumps and then has to keep them in memory; without it the cycle count and PC stay in host
// registers (its manual recommends this for computed gotos). Its store merging and
// straight-line vectoriser pair two Z80 bytes (A and F, B and C) into one 16-bit host value
// through x86's high-byte registers, which costs the loop its cycle count's register (see
// Word and HighByte). Priority colouring keeps R's count in a host register in the hardware
// loop, where updating it in memory was costly, but makes the specified loop longer, so only
// the hardware loop asks for it.
#if defined(__GNUC__) && !defined(__clang__)
#define SMS_Z80_THREADED_LOOP \
  [[gnu::optimize("no-gcse", "no-tree-slp-vectorize", "no-store-merging")]]
#define SMS_Z80_THREADED_LOOP_HARDWARE                                    \
  [[gnu::optimize("no-gcse", "no-tree-slp-vectorize", "no-store-merging", \
                  "ira-algorithm=priority")]]
#else
#define SMS_Z80_THREADED_LOOP
#define SMS_Z80_THREADED_LOOP_HARDWARE
#endif

// Hides a value from the optimiser's pattern matching (not from its register allocation).
#if defined(__GNUC__)
#define SMS_Z80_OPAQUE(x) asm("" : "+r"(x))
#else
#define SMS_Z80_OPAQUE(x)
#endif

#else  // !SMS_TUNED

// Plain inline, no per-function options, and no barriers: the barriers only keep GCC from
// pairing bytes in a way that costs a register in the tuned loop, and an empty asm is one
// more thing for the sanitizers and the fuzzer's coverage to step around.
#define SMS_Z80_INLINE inline
#define SMS_Z80_THREADED_LOOP
#define SMS_Z80_THREADED_LOOP_HARDWARE
#define SMS_Z80_OPAQUE(x)

#endif
