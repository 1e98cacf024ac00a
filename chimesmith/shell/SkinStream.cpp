// The packed skin container, linked into the program.
#include "chimesmith/shell/SkinData.h"

// Without .previous, the compiler's following output would land in .rodata.
asm(".section .rodata\n"
    ".balign 16\n"
    ".global chimesmith_skin_begin\n"
    "chimesmith_skin_begin:\n"
    ".incbin \"" CHIMESMITH_SKIN_FILE
    "\"\n"
    ".global chimesmith_skin_end\n"
    "chimesmith_skin_end:\n"
    ".previous\n");

extern "C" const char chimesmith_skin_begin[];
extern "C" const char chimesmith_skin_end[];

namespace chimesmith {

QByteArray TSkinData::CompiledSkin()
{
    // Wraps the bytes without copying, which works because they stay mapped while the program
    // runs; the two labels give the length.
    return QByteArray::fromRawData(chimesmith_skin_begin, chimesmith_skin_end - chimesmith_skin_begin);
}

}  // namespace chimesmith
