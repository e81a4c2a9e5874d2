// 64-bit Windows: the callback runs inside a small assembly function that carries its own
// exception scope, handled by the system's __C_specific_handler, which is what a compiler emits
// for __try/__except. GCC offers no __try, and its catch(...) does not see structured
// exceptions, so the scope table is written out here. When the filter accepts an exception, the
// system unwinds the callback's frames and resumes at .Lguard_fault with the frame as it was.
#include <windows.h>

#include "audio/HostCallbackGuard.h"
#include "base/OndavixError.h"

extern "C" std::int32_t ondavix_guarded_frame_callback(t_Tavorin_OnNeedFFTData callback, void* display,
                                                      float* data, std::int32_t count, std::int32_t* faulted);

// GCC's own C++ exceptions (codes 0x20474343 and its unwind siblings) keep going to the C++
// handlers of the caller. A stack overflow is not resumed from: its guard page is gone.
extern "C" LONG ondavix_guarded_callback_filter(EXCEPTION_POINTERS* pointers, void* /*frame*/) {
    const DWORD code = pointers->ExceptionRecord->ExceptionCode;
    constexpr DWORD kGccExceptionMask = 0x20FFFFFFu;
    constexpr DWORD kGccException = 0x20474343u;
    if ((code & kGccExceptionMask) == kGccException) return EXCEPTION_CONTINUE_SEARCH;
    if (code == EXCEPTION_STACK_OVERFLOW) return EXCEPTION_CONTINUE_SEARCH;
    return EXCEPTION_EXECUTE_HANDLER;
}

// Arguments: rcx callback, rdx display, r8 data, r9d count, [rsp+40] faulted. rbx keeps the
// faulted pointer: the unwind to .Lguard_fault restores it like every non-volatile register.
// The nop keeps the return address of the call inside the scope.
__asm__(
    "    .text\n"
    "    .p2align 4\n"
    "    .globl ondavix_guarded_frame_callback\n"
    "    .def ondavix_guarded_frame_callback; .scl 2; .type 32; .endef\n"
    "    .seh_proc ondavix_guarded_frame_callback\n"
    "ondavix_guarded_frame_callback:\n"
    "    pushq %rbx\n"
    "    .seh_pushreg %rbx\n"
    "    subq $32, %rsp\n"
    "    .seh_stackalloc 32\n"
    "    .seh_endprologue\n"
    "    movq 80(%rsp), %rbx\n"
    "    movl $0, (%rbx)\n"
    "    movq %rcx, %rax\n"
    "    movq %rdx, %rcx\n"
    "    movq %r8, %rdx\n"
    "    movl %r9d, %r8d\n"
    ".Lguard_begin:\n"
    "    callq *%rax\n"
    "    nop\n"
    ".Lguard_end:\n"
    "    addq $32, %rsp\n"
    "    popq %rbx\n"
    "    ret\n"
    ".Lguard_fault:\n"
    "    movl $1, (%rbx)\n"
    "    xorl %eax, %eax\n"
    "    addq $32, %rsp\n"
    "    popq %rbx\n"
    "    ret\n"
    "    .seh_handler __C_specific_handler, @except\n"
    "    .seh_handlerdata\n"
    "    .long 1\n"
    "    .rva .Lguard_begin, .Lguard_end, ondavix_guarded_callback_filter, .Lguard_fault\n"
    "    .text\n"
    "    .seh_endproc\n");

namespace ondavix {

std::int32_t CallHostFrameCallback(t_Tavorin_OnNeedFFTData callback, void* display, float* data,
                                   std::int32_t count) {
    std::int32_t faulted = 0;
    const std::int32_t result = ondavix_guarded_frame_callback(callback, display, data, count, &faulted);
    if (faulted) throw OndavixError("Error: host callback faulted");
    return result;
}

} // namespace ondavix
