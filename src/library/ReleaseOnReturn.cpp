#include "library/ReleaseOnReturn.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

extern "C" {
void* ondavix_release_on_return = nullptr;
}

namespace ondavix {
namespace {

std::atomic<DWORD> releasingThread{0};
std::atomic<const void*> releasingStack{nullptr};

// The import thunk of FreeLibrary sits inside this library; the code must call kernel32 directly.
void* KernelFreeLibrary() {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    return kernel32 ? reinterpret_cast<void*>(GetProcAddress(kernel32, "FreeLibrary")) : nullptr;
}

template <std::size_t N>
void PutAddress(std::array<std::uint8_t, N>& code, std::size_t at, void* address) {
    const auto value = reinterpret_cast<std::uintptr_t>(address);
    std::memcpy(code.data() + at, &value, sizeof value);
}

#if defined(_WIN64)
// Entered by a jump with the host's return address on top of the stack and the module in rcx.
std::array<std::uint8_t, 26> ReleaseCode(void* freeLibrary) {
    std::array<std::uint8_t, 26> code = {
        0x48, 0x83, 0xEC, 0x28,                         // sub rsp, 40: shadow space, stack aligned
        0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0,             // mov rax, FreeLibrary
        0xFF, 0xD0,                                     // call rax
        0x48, 0x83, 0xC4, 0x28,                         // add rsp, 40
        0xB8, 0xFF, 0xFF, 0xFF, 0xFF,                   // mov eax, -1
        0xC3,                                           // ret
    };
    PutAddress(code, 6, freeLibrary);
    return code;
}
// Stack walkers (crash reporters, debuggers) unwinding out of FreeLibrary need to know the frame:
// one 40-byte allocation, four bytes into the code.
struct UnwindData {
    std::uint8_t versionAndFlags = 1;
    std::uint8_t prologSize = 4;
    std::uint8_t codeCount = 1;
    std::uint8_t frameRegister = 0;
    std::uint8_t codeOffset = 4;
    std::uint8_t operation = 0x42; // UWOP_ALLOC_SMALL, (40 - 8) / 8
    std::uint16_t padding = 0;
};
#else
// Entered by a jump with the host's return address and the view handle on the stack, the module in
// ecx; returns as the stdcall export would, taking the handle off.
std::array<std::uint8_t, 16> ReleaseCode(void* freeLibrary) {
    std::array<std::uint8_t, 16> code = {
        0x51,                                           // push ecx
        0xB8, 0, 0, 0, 0,                               // mov eax, FreeLibrary
        0xFF, 0xD0,                                     // call eax (stdcall: pops the module)
        0xB8, 0xFF, 0xFF, 0xFF, 0xFF,                   // mov eax, -1
        0xC2, 0x04, 0x00,                               // ret 4
    };
    PutAddress(code, 2, freeLibrary);
    return code;
}
#endif

struct Page {
    std::uint8_t* base = nullptr;
#if defined(_WIN64)
    RUNTIME_FUNCTION* functions = nullptr;
#endif
};
Page page;

} // namespace

bool PrepareReleaseOnReturn() {
    if (page.base) return true;
    void* const freeLibrary = KernelFreeLibrary();
    if (!freeLibrary) return false;
    auto* base = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!base) return false;
    const auto code = ReleaseCode(freeLibrary);
    std::memcpy(base, code.data(), code.size());
#if defined(_WIN64)
    const DWORD codeSize = static_cast<DWORD>(code.size());
    const DWORD unwindAt = 64;
    const DWORD tableAt = 128;
    const UnwindData unwind;
    std::memcpy(base + unwindAt, &unwind, sizeof unwind);
    auto* functions = reinterpret_cast<RUNTIME_FUNCTION*>(base + tableAt);
    functions->BeginAddress = 0;
    functions->EndAddress = codeSize;
    functions->UnwindData = unwindAt;
#endif
    DWORD previous = 0;
    if (!VirtualProtect(base, 4096, PAGE_EXECUTE_READ, &previous) ||
        !FlushInstructionCache(GetCurrentProcess(), base, 4096)) {
        VirtualFree(base, 0, MEM_RELEASE);
        return false;
    }
#if defined(_WIN64)
    // Without the table the code still runs; only stack walks through it stop short.
    if (RtlAddFunctionTable(functions, 1, reinterpret_cast<DWORD64>(base))) page.functions = functions;
#endif
    page.base = base;
    ondavix_release_on_return = base;
    return true;
}

void NoteReleaseOnReturn(const void* hostStack) {
    releasingStack.store(hostStack);
    releasingThread.store(GetCurrentThreadId());
}

void DiscardReleaseOnReturn() {
    if (!page.base) return;
    // An unload that runs inside the released code is below the export's frame on the thread that
    // left through it; that code still has to return to the host, so its page stays (one page, once
    // per such unload). A deeper call from that thread later only keeps the page too.
    const int here = 0;
    const bool insideReleaseCode = releasingThread.load() == GetCurrentThreadId() &&
                                   static_cast<const void*>(&here) < releasingStack.load();
    if (insideReleaseCode) return;
#if defined(_WIN64)
    if (page.functions) RtlDeleteFunctionTable(page.functions);
#endif
    VirtualFree(page.base, 0, MEM_RELEASE);
    page = {};
    ondavix_release_on_return = nullptr;
}

} // namespace ondavix
