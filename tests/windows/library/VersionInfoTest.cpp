// What Explorer's file properties and installers read: the version resource of every DLL and
// program a host ships, read back with GetFileVersionInfoW.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "OndavixLibrary.h"

namespace ondavix::test {
namespace {

class VersionResource {
public:
    explicit VersionResource(const std::wstring& path) {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        if (size == 0) return;
        data_.resize(size);
        if (!GetFileVersionInfoW(path.c_str(), 0, size, data_.data())) data_.clear();
    }
    bool Present() const { return !data_.empty(); }

    const VS_FIXEDFILEINFO* Fixed() const {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data_.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    // A string of the US English, Unicode block; empty when missing.
    std::wstring String(const wchar_t* name) const {
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data_.data(), key.c_str(), &value, &length) || length == 0) return {};
        return std::wstring(static_cast<const wchar_t*>(value));
    }

private:
    std::vector<unsigned char> data_;
};

std::wstring Widen(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

TEST(VersionResources, EveryShippedFileCarriesTheProjectVersionAndLicence) {
    const std::wstring version = Widen(ONDAVIX_VERSION);
    for (const wchar_t* file : {L"Ondavix.dll", L"bass.dll", L"bassmix.dll", L"basswasapi.dll", L"Quellmoor.exe"}) {
        SCOPED_TRACE(std::string(file, file + std::char_traits<wchar_t>::length(file)));
        const VersionResource resource(DistDirectory() + L"\\" + file);
        ASSERT_TRUE(resource.Present()) << "no version resource";
        const VS_FIXEDFILEINFO* fixed = resource.Fixed();
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(ONDAVIX_VERSION_MAJOR << 16 | ONDAVIX_VERSION_MINOR));
        EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(ONDAVIX_VERSION_PATCH << 16));
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
        const bool program = std::wstring(file).ends_with(L".exe");
        EXPECT_EQ(fixed->dwFileType, program ? static_cast<DWORD>(VFT_APP) : static_cast<DWORD>(VFT_DLL));
        EXPECT_EQ(resource.String(L"FileVersion"), version);
        EXPECT_EQ(resource.String(L"ProductVersion"), version);
        EXPECT_EQ(resource.String(L"ProductName"), L"Ondavix");
        EXPECT_EQ(resource.String(L"OriginalFilename"), file);
        EXPECT_FALSE(resource.String(L"FileDescription").empty());
        EXPECT_NE(resource.String(L"LegalCopyright").find(L"The Ondavix authors"), std::wstring::npos);
        EXPECT_NE(resource.String(L"LegalCopyright").find(L"MIT"), std::wstring::npos);
    }
}

} // namespace
} // namespace ondavix::test
