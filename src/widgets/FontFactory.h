#pragma once
#include <memory>
#include <type_traits>

#include "view/ViewWindows.h"
#include "widgets/GdiHandles.h"

namespace ondavix {

// A GDI font for a font description (size in points) at `dpi` pixels an inch. Throws
// OndavixError when the font cannot be created.
UniqueFont CreateFontFor(const FontSpec& font, int dpi);

using SharedFont = std::shared_ptr<std::remove_pointer_t<HFONT>>;

// The same, shared by every window that uses the same description at the same DPI: the eleven labels and every
// layout reuse one font instead of creating their own (font creation is slow). The font is
// deleted when its last user lets go.
SharedFont SharedFontFor(const FontSpec& font, int dpi);

} // namespace ondavix
