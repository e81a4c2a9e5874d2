#pragma once
// Run-time binding of bass.dll, bassmix.dll and basswasapi.dll: each library on its own, all of its
// entry points or none. Windows only.
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "audio/BassApi.h"

namespace ondavix {

class BassBinding {
public:
    // A library of that name that the process has loaded already is taken first (with a reference
    // of its own). Otherwise libraries are looked for in searchDirs, in order, by full path: never
    // in the current directory or along PATH, where a planted DLL could be picked up.
    explicit BassBinding(std::vector<std::wstring> searchDirs);
    BassBinding(const BassBinding&) = delete;
    BassBinding& operator=(const BassBinding&) = delete;
    ~BassBinding();

    bool LoadBASS();
    bool LoadBASSmix();
    bool LoadBASSWASAPI();
    bool UnloadBASS();
    bool UnloadBASSmix();
    bool UnloadBASSWASAPI();

    void LoadAll();   // in binding order, results ignored
    void UnloadAll(); // in reverse order, results ignored

    // Binds each library that is still unbound and that the process has loaded since (a host that
    // sets up its audio after its first view), without searching for files. A bound library stays
    // bound. Any thread; true when all three are bound.
    bool BindLoadedSince();

    const BassApi& Api() const { return api_; }

private:
    template <typename Slot>
    struct EntryPoint {
        const char* name;
        Slot& slot;
    };

    static HMODULE TakeAlreadyLoaded(const wchar_t* fileName);
    HMODULE LoadFromSearchDirs(const wchar_t* fileName) const;
    enum class Search { LoadedAndFolders, LoadedOnly };

    bool BindBASS(Search search);
    bool BindBASSmix(Search search);
    bool BindBASSWASAPI(Search search);
    template <typename... Slots>
    bool Bind(Search search, const wchar_t* fileName, HMODULE& module, BindingFlag& flag, EntryPoint<Slots>... entries);
    bool Unbind(HMODULE& module, BindingFlag& flag);

    std::vector<std::wstring> dirs_;
    HMODULE bass_ = nullptr;
    HMODULE bassmix_ = nullptr;
    HMODULE basswasapi_ = nullptr;
    BassApi api_;
    // Binding and unbinding may race with a late binding from another thread; readers of api_ go
    // by its flags alone.
    std::recursive_mutex bindingLock_;
};

// The directory that holds the module containing this code (Ondavix.dll, or a test program that
// links the library statically), with a trailing backslash.
std::wstring OwnModuleDirectory();

// Binds the process-wide table on first use (thread-safe). Called at the top of every export, so
// that the libraries are bound before any export does its work, without loading libraries under
// the loader lock in DllMain.
void EnsureProcessBassBound();

// Binds into the process-wide table the libraries the host has loaded since the table was made.
// Cheap while nothing is missing; called where a view is bound to a channel and before a frame
// asks a library.
void BindProcessBassLoadedSince();

// Frees the process-wide bindings when the library is unloaded.
void ReleaseProcessBass();

} // namespace ondavix
