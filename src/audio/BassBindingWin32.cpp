#include "audio/BassBinding.h"

#include <cfenv>
#include <memory>
#include <mutex>

namespace ondavix {
namespace {

// Resolves one entry point into its slot; false when the library lacks it.
template <typename Slot>
bool Resolve(HMODULE module, const char* name, Slot& slot) {
    slot = reinterpret_cast<Slot>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return slot != nullptr;
}

std::wstring DirectoryOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring ModuleFileName(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring SystemDirectory() {
    wchar_t buffer[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return std::wstring(buffer, n) + L"\\";
}

std::unique_ptr<BassBinding>& ProcessBinding() {
    static std::unique_ptr<BassBinding> binding;
    return binding;
}

std::once_flag& ProcessBindingOnce() {
    static std::once_flag once;
    return once;
}

} // namespace

std::wstring OwnModuleDirectory() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&OwnModuleDirectory), &self)) {
        return {};
    }
    return DirectoryOf(ModuleFileName(self));
}

BassBinding::BassBinding(std::vector<std::wstring> searchDirs) : dirs_(std::move(searchDirs)) {}

BassBinding::~BassBinding() { UnloadAll(); }

HMODULE BassBinding::TakeAlreadyLoaded(const wchar_t* fileName) {
    // A host that loaded the library itself (from wherever it keeps it) made its channels with that
    // copy: the view must call the same one. A copy of our own would not know those channels. The
    // reference taken here is ours to free, as if the library had been loaded.
    HMODULE module = nullptr;
    return GetModuleHandleExW(0, fileName, &module) ? module : nullptr;
}

HMODULE BassBinding::LoadFromSearchDirs(const wchar_t* fileName) const {
    // No system dialog for a missing file, and a library's start-up code must not leave the
    // caller's floating-point control settings changed.
    const UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    std::fenv_t fpu;
    std::fegetenv(&fpu);
    HMODULE module = nullptr;
    for (const auto& dir : dirs_) {
        if (dir.empty()) continue;
        const std::wstring path = dir + fileName;
        module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module) break;
    }
    std::fesetenv(&fpu);
    SetErrorMode(oldMode);
    return module;
}

template <typename... Slots>
bool BassBinding::Bind(Search search, const wchar_t* fileName, HMODULE& module, BindingFlag& flag,
                       EntryPoint<Slots>... entries) {
    std::lock_guard lock(bindingLock_);
    if (module) return flag;
    module = TakeAlreadyLoaded(fileName);
    if (!module && search == Search::LoadedAndFolders) module = LoadFromSearchDirs(fileName);
    if (!module) return false;
    // All entry points or none: a library that lacks one is freed again with its slots cleared.
    // The flag is set last, so that a reader that sees it also sees every slot.
    if ((Resolve(module, entries.name, entries.slot) && ...)) {
        flag = true;
        return true;
    }
    ((entries.slot = nullptr), ...);
    FreeLibrary(module);
    module = nullptr;
    return false;
}

bool BassBinding::Unbind(HMODULE& module, BindingFlag& flag) {
    std::lock_guard lock(bindingLock_);
    if (!module) return false;
    if (!FreeLibrary(module)) return false;
    module = nullptr;
    flag = false;
    return true;
}

bool BassBinding::BindBASS(Search search) {
    return Bind(search, L"bass.dll", bass_, api_.BASSLoaded,
                EntryPoint{"BASS_ChannelGetInfo", api_.BASS_ChannelGetInfo},
                EntryPoint{"BASS_ChannelIsActive", api_.BASS_ChannelIsActive},
                EntryPoint{"BASS_ChannelGetData", api_.BASS_ChannelGetData},
                EntryPoint{"BASS_ErrorGetCode", api_.BASS_ErrorGetCode},
                EntryPoint{"BASS_ChannelSetAttribute", api_.BASS_ChannelSetAttribute},
                EntryPoint{"BASS_ChannelGetAttribute", api_.BASS_ChannelGetAttribute},
                EntryPoint{"BASS_ChannelBytes2Seconds", api_.BASS_ChannelBytes2Seconds});
}

bool BassBinding::BindBASSmix(Search search) {
    return Bind(search, L"bassmix.dll", bassmix_, api_.BASSmixLoaded,
                EntryPoint{"BASS_Mixer_ChannelGetData", api_.BASS_Mixer_ChannelGetData},
                EntryPoint{"BASS_Mixer_ChannelGetMixer", api_.BASS_Mixer_ChannelGetMixer},
                EntryPoint{"BASS_Split_StreamGetSource", api_.BASS_Split_StreamGetSource},
                EntryPoint{"BASS_Split_StreamGetAvailable", api_.BASS_Split_StreamGetAvailable});
}

bool BassBinding::BindBASSWASAPI(Search search) {
    return Bind(search, L"basswasapi.dll", basswasapi_, api_.BASSWASAPILoaded,
                EntryPoint{"BASS_WASAPI_GetDevice", api_.BASS_WASAPI_GetDevice},
                EntryPoint{"BASS_WASAPI_SetDevice", api_.BASS_WASAPI_SetDevice},
                EntryPoint{"BASS_WASAPI_GetDeviceInfo", api_.BASS_WASAPI_GetDeviceInfo},
                EntryPoint{"BASS_WASAPI_GetInfo", api_.BASS_WASAPI_GetInfo},
                EntryPoint{"BASS_WASAPI_GetData", api_.BASS_WASAPI_GetData},
                EntryPoint{"BASS_WASAPI_Lock", api_.BASS_WASAPI_Lock});
}

bool BassBinding::LoadBASS() { return BindBASS(Search::LoadedAndFolders); }
bool BassBinding::LoadBASSmix() { return BindBASSmix(Search::LoadedAndFolders); }
bool BassBinding::LoadBASSWASAPI() { return BindBASSWASAPI(Search::LoadedAndFolders); }
bool BassBinding::UnloadBASS() { return Unbind(bass_, api_.BASSLoaded); }
bool BassBinding::UnloadBASSmix() { return Unbind(bassmix_, api_.BASSmixLoaded); }
bool BassBinding::UnloadBASSWASAPI() { return Unbind(basswasapi_, api_.BASSWASAPILoaded); }

bool BassBinding::BindLoadedSince() {
    // Unbound libraries are rare and the check is three flag reads, so the frame's path stays cheap.
    const bool bass = api_.BASSLoaded || BindBASS(Search::LoadedOnly);
    const bool mix = api_.BASSmixLoaded || BindBASSmix(Search::LoadedOnly);
    const bool wasapi = api_.BASSWASAPILoaded || BindBASSWASAPI(Search::LoadedOnly);
    return bass && mix && wasapi;
}

void BassBinding::LoadAll() {
    LoadBASS();
    LoadBASSmix();
    LoadBASSWASAPI();
}

void BassBinding::UnloadAll() {
    UnloadBASSWASAPI();
    UnloadBASSmix();
    UnloadBASS();
}

void EnsureProcessBassBound() {
    std::call_once(ProcessBindingOnce(), [] {
        // Next to Ondavix.dll first (where the host put it), then the program's own folder, then
        // the system folder.
        auto binding = std::make_unique<BassBinding>(std::vector<std::wstring>{
            OwnModuleDirectory(), DirectoryOf(ModuleFileName(nullptr)), SystemDirectory()});
        binding->LoadAll();
        ProcessBinding() = std::move(binding);
    });
}

void ReleaseProcessBass() {
    if (auto& binding = ProcessBinding()) binding->UnloadAll();
}

void BindProcessBassLoadedSince() {
    EnsureProcessBassBound();
    ProcessBinding()->BindLoadedSince();
}

const BassApi& ProcessBass() {
    EnsureProcessBassBound();
    return ProcessBinding()->Api();
}

} // namespace ondavix
