#include "DeviceList.h"

#include "bassengine/bass.h"

#include <windowsx.h>

namespace quellmoor {

namespace {

// Far more record devices than any system has: a BASS that never stops listing devices
// must not hang the program.
constexpr int kMaxRecordDevices = 256;

std::wstring FromAnsi(const char* text)
{
    if (text == nullptr || *text == '\0')
        return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

} // namespace

void DeviceList::ListInputDevices()
{
    ComboBox_ResetContent(comboBox_);
    for (int n = 0; n < kMaxRecordDevices; ++n) {
        BASS_DEVICEINFO info{};
        if (!BASS_RecordGetDeviceInfo(static_cast<DWORD>(n), &info))
            break;
        ComboBox_AddString(comboBox_, FromAnsi(info.name).c_str());
    }
}

int DeviceList::Selected() const
{
    return ComboBox_GetCurSel(comboBox_);
}

int DeviceList::Count() const
{
    return ComboBox_GetCount(comboBox_);
}

void DeviceList::Select(int item)
{
    ComboBox_SetCurSel(comboBox_, item);
}

void DeviceList::ShowFile(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (fileItem_ >= 0)
        ComboBox_DeleteString(comboBox_, fileItem_);
    fileItem_ = ComboBox_AddString(comboBox_, (std::wstring(kFileItemPrefix) + name).c_str());
    ComboBox_SetCurSel(comboBox_, fileItem_);
}

std::wstring DeviceList::ItemText(int item) const
{
    const LRESULT length = SendMessageW(comboBox_, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    if (length == CB_ERR || length <= 0)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(comboBox_, CB_GETLBTEXT, static_cast<WPARAM>(item),
                                        reinterpret_cast<LPARAM>(text.data()));
    if (copied == CB_ERR)
        return {};
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

} // namespace quellmoor
