#pragma once
// A file built into the executable's read-only data at compile time: its bytes
// lie between NAME_start and NAME_end. `before` is assembler text placed just
// in front of them (empty, or data that tells tools where the bytes are).
#define QUILLON_EMBED_FILE(name, path, before)                                        \
  __asm__(".pushsection .rodata\n.balign 16\n" before #name "_start:\n.incbin \"" path \
          "\"\n" #name "_end:\n.popsection\n");                                       \
  extern "C" const char name##_start[];                                               \
  extern "C" const char name##_end[]
