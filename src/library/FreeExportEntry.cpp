// Tavorin_Free's entry, written in assembly so that its last act can be a jump out of the library:
// it calls the export's body, and when the body hands back a module to release, it jumps to the
// release code outside the library (ReleaseOnReturn.h) with the host's return address still on the
// stack, instead of returning through code the release may unmap.
#include "library/ReleaseOnReturn.h"

#if defined(_WIN64)
asm(R"(
    .text
    .globl Tavorin_Free
    .def Tavorin_Free; .scl 2; .type 32; .endef
    .seh_proc Tavorin_Free
Tavorin_Free:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    movq $0, 32(%rsp)
    leaq 32(%rsp), %rdx
    call TavorinFreeBody
    movq 32(%rsp), %rcx
    addq $40, %rsp
    testq %rcx, %rcx
    jnz 1f
    ret
1:  jmp *ondavix_release_on_return(%rip)
    .seh_endproc
)");
#else
asm(R"(
    .text
    .globl _Tavorin_Free@4
    .def _Tavorin_Free@4; .scl 2; .type 32; .endef
_Tavorin_Free@4:
    subl $4, %esp
    movl $0, (%esp)
    movl %esp, %eax
    pushl %eax
    pushl 12(%esp)
    call _TavorinFreeBody@8
    movl (%esp), %ecx
    addl $4, %esp
    testl %ecx, %ecx
    jnz 1f
    ret $4
1:  jmp *_ondavix_release_on_return
)");
#endif
