#include "widgets/FontFactory.h"

#include <mutex>
#include <utility>
#include <vector>

#include "base/OndavixError.h"
#include "widgets/Utf16.h"

namespace ondavix {

namespace {

int ScreenPixelsPerInch()
{
    ScopedWindowDc screen(nullptr);
    const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : 96;
}

} // namespace

UniqueFont CreateFontFor(const FontSpec& font)
{
    std::wstring face = WidenUtf8(font.name);
    // GDI keeps at most LF_FACESIZE - 1 characters of a face name.
    if (face.size() >= LF_FACESIZE)
        face.resize(LF_FACESIZE - 1);
    // A negative height asks for the character height, which is what a size in points means.
    const int height = -MulDiv(font.size, ScreenPixelsPerInch(), 72);
    UniqueFont created(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
    if (!created)
        throw OndavixError("Error: Creating font failed.");
    return created;
}

SharedFont SharedFontFor(const FontSpec& font)
{
    static std::mutex mutex;
    static std::vector<std::pair<FontSpec, std::weak_ptr<std::remove_pointer_t<HFONT>>>> fonts;
    std::lock_guard lock(mutex);
    std::erase_if(fonts, [](const auto& entry) { return entry.second.expired(); });
    // The colour is drawn with the text, not part of the GDI font.
    for (const auto& [cached, weak] : fonts)
        if (cached.name == font.name && cached.size == font.size)
            if (SharedFont shared = weak.lock())
                return shared;
    SharedFont created(CreateFontFor(font).release(), GdiObjectDeleter{});
    fonts.emplace_back(font, created);
    return created;
}

} // namespace ondavix
