#pragma once

#include <windows.h>

#include <string>

// UTF-8 at the platform layer's interface, UTF-16 at the Win32 calls.
namespace platform::win32 {

inline std::wstring Widen(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, result.data(), wide);
    return result;
}

inline std::string Narrow(const wchar_t* text, std::size_t length)
{
    if (length == 0)
        return {};
    const int size = static_cast<int>(length);
    const int narrow = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(narrow), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, result.data(), narrow, nullptr, nullptr);
    return result;
}

inline std::string Narrow(const std::wstring& text)
{
    return Narrow(text.data(), text.size());
}

// Win32 takes '/' in most places, but not everywhere (a command line's program, some shell
// calls): hand it the form it writes itself.
inline std::wstring WidePath(const std::string& path)
{
    std::wstring wide = Widen(path);
    for (wchar_t& c : wide) {
        if (c == L'/')
            c = L'\\';
    }
    return wide;
}

} // namespace platform::win32
