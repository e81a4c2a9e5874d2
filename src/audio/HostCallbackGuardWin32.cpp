// 32-bit Windows: the callback runs inside a frame-based exception registration of our own. An
// x86 thread's handlers form a chain headed at fs:[0], each record living on the stack of the
// frame it protects; GCC offers no __try, and its catch(...) does not see structured exceptions,
// so the registration is written out here. The assembly function pushes a record (previous record,
// handler, frame pointer), points fs:[0] at it, calls the callback and takes the record off again
// on every way out: the normal return and the resumption after a fault.
//
// When the handler accepts an exception it first lets the system unwind every record the callback
// itself registered above ours (their __finally blocks and destructors run), then jumps to
// .Lguard32_resume itself, with the stack pointer at our record and our frame pointer, as
// a compiler's own __except does: the callee-saved registers are popped from where the prologue
// left them, whatever the callback did to them. The handler never returns to the dispatcher: for
// an exception raised non-continuable (every MSVC C++ throw, every Delphi raise) the dispatcher
// would answer a return with STATUS_NONCONTINUABLE_EXCEPTION and end the process.
//
// A C++ exception thrown by a callback built with GCC for 32-bit Windows is not seen here: GCC's
// 32-bit exceptions unwind by DWARF tables within the host's own runtime, which knows nothing of
// this library's frames, so the host's runtime calls std::terminate. Exceptions must not leave a
// 32-bit callback.
//
// The stack pointer after the call is taken from the frame, not from what the callback left: a
// callback declared with the wrong calling convention (cdecl instead of stdcall) cannot unbalance
// the caller's stack.
#include <windows.h>

#include <cstddef>

#include "audio/HostCallbackGuard.h"
#include "base/OndavixError.h"

extern "C" {

std::int32_t ondavix_guarded_frame_callback32(t_Tavorin_OnNeedFFTData callback, void* display, float* data,
                                              std::int32_t count, std::int32_t* faulted);

// Unwinds the records above FRAME. RtlUnwind on x86 does not keep ebx, esi, edi and ebp, so it is
// called from a wrapper that saves them.
void ondavix_unwind_above32(void* frame, EXCEPTION_RECORD* record);

// Lands at .Lguard32_resume with the stack pointer at RECORD (our guard record) and the frame
// pointer saved in it.
[[noreturn]] void ondavix_guard32_land(void* record);

// Record as pushed by the assembly function: the system's two fields, then our frame pointer.
struct GuardRecord {
    void* previous;
    void* handler;
    DWORD framePointer;
};
static_assert(offsetof(GuardRecord, framePointer) == 8, "_ondavix_guard32_land reads the frame pointer at 8");

// GCC's own C++ exceptions (codes 0x20474343 and its unwind siblings) keep going to the handlers
// further down the chain. A stack overflow is not resumed from: its guard page is gone.
EXCEPTION_DISPOSITION __cdecl ondavix_guard32_handler(EXCEPTION_RECORD* record, void* frame, CONTEXT* /*context*/,
                                                       void* /*dispatcher*/) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    const DWORD code = record->ExceptionCode;
    constexpr DWORD kGccExceptionMask = 0x20FFFFFFu;
    constexpr DWORD kGccException = 0x20474343u;
    if ((code & kGccExceptionMask) == kGccException) return ExceptionContinueSearch;
    if (code == EXCEPTION_STACK_OVERFLOW) return ExceptionContinueSearch;
    ondavix_unwind_above32(frame, record);
    ondavix_guard32_land(frame);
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
    ".Lguard32_resume:\n"
    "    movl 24(%ebp), %eax\n"
    "    movl $1, (%eax)\n"
    "    xorl %eax, %eax\n"
    "    jmp .Lguard32_done\n"
    "\n"
    "    .p2align 4\n"
    "    .globl _ondavix_guard32_land\n"
    "    .def _ondavix_guard32_land; .scl 2; .type 32; .endef\n"
    "_ondavix_guard32_land:\n"
    "    movl 4(%esp), %eax\n"
    "    movl %eax, %esp\n"
    "    movl 8(%eax), %ebp\n"
    "    cld\n"
    "    jmp .Lguard32_resume\n"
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
