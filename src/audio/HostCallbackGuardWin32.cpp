// 32-bit Windows: the callback runs inside a frame-based exception registration of our own. An
// x86 thread's handlers form a chain headed at fs:[0], each record living on the stack of the
// frame it protects; GCC offers no __try, and its catch(...) does not see structured exceptions,
// so the registration is written out here. The assembly function pushes a record (previous record,
// handler, frame pointer), points fs:[0] at it, calls the callback and takes the record off again
// on every way out: the normal return and the resumption after a fault.
//
// When the handler accepts an exception it first lets the system unwind every record the callback
// itself registered above ours (their __finally blocks and destructors run), then resumes at
// .Lguard32_fault with the stack pointer at our record and our frame pointer: the callee-saved
// registers are popped from where the prologue left them, whatever the callback did to them.
//
// The stack pointer after the call is taken from the frame, not from what the callback left: a
// callback declared with the wrong calling convention (cdecl instead of stdcall) cannot unbalance
// the caller's stack.
#include <windows.h>

#include "audio/HostCallbackGuard.h"
#include "base/OndavixError.h"

extern "C" {

std::int32_t ondavix_guarded_frame_callback32(t_Tavorin_OnNeedFFTData callback, void* display, float* data,
                                              std::int32_t count, std::int32_t* faulted);

// Unwinds the records above FRAME. RtlUnwind on x86 does not keep ebx, esi, edi and ebp, so it is
// called from a wrapper that saves them.
void ondavix_unwind_above32(void* frame, EXCEPTION_RECORD* record);

// The address .Lguard32_fault, where a caught fault resumes.
extern char ondavix_guard32_resume[];

// Record as pushed by the assembly function: the system's two fields, then our frame pointer.
struct GuardRecord {
    void* previous;
    void* handler;
    DWORD framePointer;
};

// GCC's own C++ exceptions (codes 0x20474343 and its unwind siblings) keep going to the handlers
// further down the chain. A stack overflow is not resumed from: its guard page is gone.
EXCEPTION_DISPOSITION __cdecl ondavix_guard32_handler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                       void* /*dispatcher*/) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    const DWORD code = record->ExceptionCode;
    constexpr DWORD kGccExceptionMask = 0x20FFFFFFu;
    constexpr DWORD kGccException = 0x20474343u;
    if ((code & kGccExceptionMask) == kGccException) return ExceptionContinueSearch;
    if (code == EXCEPTION_STACK_OVERFLOW) return ExceptionContinueSearch;
    ondavix_unwind_above32(frame, record);
    const auto* guard = static_cast<const GuardRecord*>(frame);
    context->Esp = reinterpret_cast<DWORD>(frame);
    context->Ebp = guard->framePointer;
    context->Eip = reinterpret_cast<DWORD>(ondavix_guard32_resume);
    return ExceptionContinueExecution;
}

} // extern "C"

// cdecl arguments at [ebp+8] callback, [ebp+12] display, [ebp+16] data, [ebp+20] count,
// [ebp+24] faulted. Below ebp: ebx, esi, edi (ebp-4 .. ebp-12), then the record (ebp-24 .. ebp-13).
__asm__(
    "    .text\n"
    "    .p2align 4\n"
    "    .globl _ondavix_guarded_frame_callback32\n"
    "    .def _ondavix_guarded_frame_callback32; .scl 2; .type 32; .endef\n"
    "_ondavix_guarded_frame_callback32:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    movl 24(%ebp), %eax\n"
    "    movl $0, (%eax)\n"
    "    pushl %ebp\n"
    "    pushl $_ondavix_guard32_handler\n"
    "    pushl %fs:0\n"
    "    movl %esp, %fs:0\n"
    "    pushl 20(%ebp)\n"
    "    pushl 16(%ebp)\n"
    "    pushl 12(%ebp)\n"
    "    call *8(%ebp)\n"
    ".Lguard32_done:\n"
    "    leal -24(%ebp), %esp\n"
    "    popl %ecx\n"
    "    movl %ecx, %fs:0\n"
    "    addl $8, %esp\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    ret\n"
    "    .globl _ondavix_guard32_resume\n"
    "_ondavix_guard32_resume:\n"
    "    movl 24(%ebp), %eax\n"
    "    movl $1, (%eax)\n"
    "    xorl %eax, %eax\n"
    "    jmp .Lguard32_done\n"
    "\n"
    "    .p2align 4\n"
    "    .globl _ondavix_unwind_above32\n"
    "    .def _ondavix_unwind_above32; .scl 2; .type 32; .endef\n"
    "_ondavix_unwind_above32:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    pushl %ebp\n"
    "    pushl $0\n"
    "    pushl 12(%ebp)\n"
    "    pushl $.Lunwind32_back\n"
    "    pushl 8(%ebp)\n"
    "    call _RtlUnwind@16\n"
    ".Lunwind32_back:\n"
    "    popl %ebp\n"
    "    leal -12(%ebp), %esp\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    ret\n");

namespace ondavix {

std::int32_t CallHostFrameCallback(t_Tavorin_OnNeedFFTData callback, void* display, float* data,
                                   std::int32_t count) {
    std::int32_t faulted = 0;
    const std::int32_t result = ondavix_guarded_frame_callback32(callback, display, data, count, &faulted);
    if (faulted) throw OndavixError("Error: host callback faulted");
    return result;
}

} // namespace ondavix
