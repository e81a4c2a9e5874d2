#include "widgets/FontFactory.h"

#include <mutex>
#include <utility>
#include <vector>

#include "base/OndavixError.h"
#include "captions/CaptionScale.h"
#include "widgets/Utf16.h"

namespace ondavix {

UniqueFont CreateFontFor(const FontSpec& font, int dpi)
{
    std::wstring face = WidenUtf8(font.name);
    // GDI keeps at most LF_FACESIZE - 1 characters of a face name.
    if (face.size() >= LF_FACESIZE)
        face.resize(LF_FACESIZE - 1);
    // A negative height asks for the character height, which is what a size in points means.
    const int height = -CaptionFontPixels(font.size, dpi);
    UniqueFont created(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
    if (!created)
        throw OndavixError("Error: Creating font failed.");
    return created;
}

SharedFont SharedFontFor(const FontSpec& font, int dpi)
{
    static std::mutex mutex;
    static std::vector<std::pair<std::pair<FontSpec, int>, std::weak_ptr<std::remove_pointer_t<HFONT>>>> fonts;
    std::lock_guard lock(mutex);
    std::erase_if(fonts, [](const auto& entry) { return entry.second.expired(); });
    // The colour is drawn with the text, not part of the GDI font.
    for (const auto& [cached, weak] : fonts)
        if (cached.first.name == font.name && cached.first.size == font.size && cached.second == dpi)
            if (SharedFont shared = weak.lock())
                return shared;
    SharedFont created(CreateFontFor(font, dpi).release(), GdiObjectDeleter{});
    fonts.emplace_back(std::pair{font, dpi}, created);
    return created;
}

} // namespace ondavix
