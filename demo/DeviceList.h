#pragma once
// The "Device:" list: the record devices as BASS names them, in its order (so that an item's
// index is the device's number), and after them the item of a file played from the command line.
#include <windows.h>

#include <string>

namespace quellmoor {

inline constexpr wchar_t kFileItemPrefix[] = L"File: ";

class DeviceList {
public:
    void Attach(HWND comboBox) { comboBox_ = comboBox; }

    // Lists the record devices afresh.
    void ListInputDevices();
    int Selected() const;
    int Count() const;
    void Select(int item);
    bool IsFileItem(int item) const { return item == fileItem_; }
    // Shows "File: name" as the last item, in place of an earlier file's, and selects it.
    void ShowFile(const std::wstring& path);
    // The item's text; empty for an item that does not exist.
    std::wstring ItemText(int item) const;

private:
    HWND comboBox_ = nullptr;
    int fileItem_ = -1; // after the record devices; -1 for none
};

} // namespace quellmoor
