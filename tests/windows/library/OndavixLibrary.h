#pragma once
// Ondavix.dll loaded by path and bound through its exports, as a host binds it.
#include <windows.h>

#include <string>

#include "ondavix/OndavixDefs.h"

namespace ondavix::test {

struct OndavixExports {
    t_Tavorin_Create Create = nullptr;
    t_Tavorin_Free Free = nullptr;
    t_Tavorin_SetChannel SetChannel = nullptr;
    t_Tavorin_GetChannel GetChannel = nullptr;
    t_Tavorin_ReAlign ReAlign = nullptr;
    t_Tavorin_GetParams GetParams = nullptr;
    t_Tavorin_SetParams SetParams = nullptr;
    t_Tavorin_ReInitialize ReInitialize = nullptr;
    t_Tavorin_GetOptions GetOptions = nullptr;
    t_Tavorin_SetOptions SetOptions = nullptr;
    t_Tavorin_GetValueAt GetValueAt = nullptr;
    t_Tavorin_GetSpectrum GetSpectrum = nullptr;
};

class OndavixLibrary {
public:
    explicit OndavixLibrary(const std::wstring& path);
    ~OndavixLibrary();
    OndavixLibrary(const OndavixLibrary&) = delete;
    OndavixLibrary& operator=(const OndavixLibrary&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    // All entry points resolved.
    bool Complete() const;
    const OndavixExports& Api() const { return api_; }

private:
    HMODULE module_ = nullptr;
    OndavixExports api_;
};

// dist/<width>/Ondavix.dll of this build.
std::wstring DistOndavixPath();
std::wstring DistDirectory();

} // namespace ondavix::test
