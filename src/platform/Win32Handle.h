#pragma once

#include <windows.h>

#include <utility>

namespace platform::win32 {

// Owns a kernel handle (a process, a file, a snapshot) and closes it.
class Win32Handle {
public:
    explicit Win32Handle(HANDLE handle = nullptr)
        : m_handle(handle)
    {
    }
    ~Win32Handle() { Reset(); }
    Win32Handle(Win32Handle&& other) noexcept
        : m_handle(std::exchange(other.m_handle, nullptr))
    {
    }
    Win32Handle& operator=(Win32Handle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    Win32Handle(const Win32Handle&) = delete;
    Win32Handle& operator=(const Win32Handle&) = delete;

    // Win32 says "no handle" in two ways, depending on the call.
    bool IsValid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    void Reset()
    {
        if (IsValid())
            CloseHandle(m_handle);
        m_handle = nullptr;
    }

    HANDLE m_handle;
};

} // namespace platform::win32
