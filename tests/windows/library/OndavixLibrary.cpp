#include "OndavixLibrary.h"

namespace ondavix::test {
namespace {

template <typename Slot>
void Bind(HMODULE module, const char* name, Slot& slot) {
    slot = reinterpret_cast<Slot>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

OndavixLibrary::OndavixLibrary(const std::wstring& path) {
    module_ = LoadLibraryW(path.c_str());
    if (!module_) return;
    Bind(module_, "Tavorin_Create", api_.Create);
    Bind(module_, "Tavorin_Free", api_.Free);
    Bind(module_, "Tavorin_SetChannel", api_.SetChannel);
    Bind(module_, "Tavorin_GetChannel", api_.GetChannel);
    Bind(module_, "Tavorin_ReAlign", api_.ReAlign);
    Bind(module_, "Tavorin_GetParams", api_.GetParams);
    Bind(module_, "Tavorin_SetParams", api_.SetParams);
    Bind(module_, "Tavorin_ReInitialize", api_.ReInitialize);
    Bind(module_, "Tavorin_GetOptions", api_.GetOptions);
    Bind(module_, "Tavorin_SetOptions", api_.SetOptions);
    Bind(module_, "Tavorin_GetValueAt", api_.GetValueAt);
}

OndavixLibrary::~OndavixLibrary() {
    if (module_) FreeLibrary(module_);
}

bool OndavixLibrary::Complete() const {
    return api_.Create && api_.Free && api_.SetChannel && api_.GetChannel && api_.ReAlign && api_.GetParams &&
           api_.SetParams && api_.ReInitialize && api_.GetOptions && api_.SetOptions && api_.GetValueAt;
}

std::wstring DistDirectory() { return ONDAVIX_DIST_DIR; }
std::wstring DistOndavixPath() { return DistDirectory() + L"\\Ondavix.dll"; }

} // namespace ondavix::test
