#include "OndavixLibrary.h"

#include "ResolveExport.h"

namespace ondavix::test {
OndavixLibrary::OndavixLibrary(const std::wstring& path) {
    module_ = LoadLibraryW(path.c_str());
    if (!module_) return;
    ResolveExport(module_, "Tavorin_Create", api_.Create);
    ResolveExport(module_, "Tavorin_Free", api_.Free);
    ResolveExport(module_, "Tavorin_SetChannel", api_.SetChannel);
    ResolveExport(module_, "Tavorin_GetChannel", api_.GetChannel);
    ResolveExport(module_, "Tavorin_ReAlign", api_.ReAlign);
    ResolveExport(module_, "Tavorin_GetParams", api_.GetParams);
    ResolveExport(module_, "Tavorin_SetParams", api_.SetParams);
    ResolveExport(module_, "Tavorin_ReInitialize", api_.ReInitialize);
    ResolveExport(module_, "Tavorin_GetOptions", api_.GetOptions);
    ResolveExport(module_, "Tavorin_SetOptions", api_.SetOptions);
    ResolveExport(module_, "Tavorin_GetValueAt", api_.GetValueAt);
    ResolveExport(module_, "Tavorin_GetSpectrum", api_.GetSpectrum);
}

OndavixLibrary::~OndavixLibrary() {
    if (module_) FreeLibrary(module_);
}

bool OndavixLibrary::Complete() const {
    return api_.Create && api_.Free && api_.SetChannel && api_.GetChannel && api_.ReAlign && api_.GetParams &&
           api_.SetParams && api_.ReInitialize && api_.GetOptions && api_.SetOptions && api_.GetValueAt &&
           api_.GetSpectrum;
}

std::wstring DistDirectory() { return ONDAVIX_DIST_DIR; }
std::wstring DistOndavixPath() { return DistDirectory() + L"\\Ondavix.dll"; }

} // namespace ondavix::test
