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

bool BassBinding::LoadBASS() {
    if (bass_) return api_.BASSLoaded;
    bass_ = LoadFromSearchDirs(L"bass.dll");
    if (!bass_) return false;
    const bool all = Resolve(bass_, "BASS_ChannelGetInfo", api_.BASS_ChannelGetInfo) &&
                     Resolve(bass_, "BASS_ChannelIsActive", api_.BASS_ChannelIsActive) &&
                     Resolve(bass_, "BASS_ChannelGetData", api_.BASS_ChannelGetData) &&
                     Resolve(bass_, "BASS_ErrorGetCode", api_.BASS_ErrorGetCode) &&
                     Resolve(bass_, "BASS_ChannelSetAttribute", api_.BASS_ChannelSetAttribute) &&
                     Resolve(bass_, "BASS_ChannelBytes2Seconds", api_.BASS_ChannelBytes2Seconds);
    if (!all) {
        FreeLibrary(bass_);
        bass_ = nullptr;
        api_.BASS_ChannelGetInfo = nullptr;
        api_.BASS_ChannelIsActive = nullptr;
        api_.BASS_ChannelGetData = nullptr;
        api_.BASS_ErrorGetCode = nullptr;
        api_.BASS_ChannelSetAttribute = nullptr;
        api_.BASS_ChannelBytes2Seconds = nullptr;
        return false;
    }
    api_.BASSLoaded = true;
    return true;
}

bool BassBinding::LoadBASSmix() {
    if (bassmix_) return api_.BASSmixLoaded;
    bassmix_ = LoadFromSearchDirs(L"bassmix.dll");
    if (!bassmix_) return false;
    const bool all = Resolve(bassmix_, "BASS_Mixer_ChannelGetData", api_.BASS_Mixer_ChannelGetData) &&
                     Resolve(bassmix_, "BASS_Split_StreamGetSource", api_.BASS_Split_StreamGetSource) &&
                     Resolve(bassmix_, "BASS_Split_StreamGetAvailable", api_.BASS_Split_StreamGetAvailable);
    if (!all) {
        FreeLibrary(bassmix_);
        bassmix_ = nullptr;
        api_.BASS_Mixer_ChannelGetData = nullptr;
        api_.BASS_Split_StreamGetSource = nullptr;
        api_.BASS_Split_StreamGetAvailable = nullptr;
        return false;
    }
    api_.BASSmixLoaded = true;
    return true;
}

bool BassBinding::LoadBASSWASAPI() {
    if (basswasapi_) return api_.BASSWASAPILoaded;
    basswasapi_ = LoadFromSearchDirs(L"basswasapi.dll");
    if (!basswasapi_) return false;
    const bool all = Resolve(basswasapi_, "BASS_WASAPI_GetDevice", api_.BASS_WASAPI_GetDevice) &&
                     Resolve(basswasapi_, "BASS_WASAPI_SetDevice", api_.BASS_WASAPI_SetDevice) &&
                     Resolve(basswasapi_, "BASS_WASAPI_GetDeviceInfo", api_.BASS_WASAPI_GetDeviceInfo) &&
                     Resolve(basswasapi_, "BASS_WASAPI_GetInfo", api_.BASS_WASAPI_GetInfo) &&
                     Resolve(basswasapi_, "BASS_WASAPI_GetData", api_.BASS_WASAPI_GetData) &&
                     Resolve(basswasapi_, "BASS_WASAPI_Lock", api_.BASS_WASAPI_Lock);
    if (!all) {
        FreeLibrary(basswasapi_);
        basswasapi_ = nullptr;
        api_.BASS_WASAPI_GetDevice = nullptr;
        api_.BASS_WASAPI_SetDevice = nullptr;
        api_.BASS_WASAPI_GetDeviceInfo = nullptr;
        api_.BASS_WASAPI_GetInfo = nullptr;
        api_.BASS_WASAPI_GetData = nullptr;
        api_.BASS_WASAPI_Lock = nullptr;
        return false;
    }
    api_.BASSWASAPILoaded = true;
    return true;
}

bool BassBinding::UnloadBASS() {
    if (!bass_) return false;
    if (!FreeLibrary(bass_)) return false;
    bass_ = nullptr;
    api_.BASSLoaded = false;
    return true;
}

bool BassBinding::UnloadBASSmix() {
    if (!bassmix_) return false;
    if (!FreeLibrary(bassmix_)) return false;
    bassmix_ = nullptr;
    api_.BASSmixLoaded = false;
    return true;
}

bool BassBinding::UnloadBASSWASAPI() {
    if (!basswasapi_) return false;
    if (!FreeLibrary(basswasapi_)) return false;
    basswasapi_ = nullptr;
    api_.BASSWASAPILoaded = false;
    return true;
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

const BassApi& ProcessBass() {
    EnsureProcessBassBound();
    return ProcessBinding()->Api();
}

} // namespace ondavix
