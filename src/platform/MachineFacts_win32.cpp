#include "MachineFacts.h"

// Winsock 2 before everything else that includes windows.h, and before the adapter list.
#include <winsock2.h>

#include <iphlpapi.h>

#include "CpuidBrand.h"
#include "Win32Handle.h"
#include "Win32Text.h"
#include "WindowsVersionName.h"

#include <algorithm>

namespace platform {

namespace {

using win32::Win32Handle;

constexpr wchar_t kCardsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
constexpr DWORD kQueryGlobalStats = 0x00170002;    // IOCTL_NDIS_QUERY_GLOBAL_STATS
constexpr DWORD kPermanentAddressOid = 0x01010101; // OID_802_3_PERMANENT_ADDRESS

bool NonZero(const MacAddress& mac)
{
    return std::any_of(mac.begin(), mac.end(), [](unsigned char b) { return b != 0; });
}

// Each card in the registry names its driver service; the driver answers the permanent address.
std::vector<MacAddress> RegisteredCardAddresses()
{
    std::vector<MacAddress> addresses;
    HKEY cards = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCardsKey, 0, KEY_READ, &cards) != ERROR_SUCCESS)
        return addresses;
    for (DWORD index = 0;; ++index) {
        wchar_t card[261];
        DWORD cardLength = 261;
        if (RegEnumKeyExW(cards, index, card, &cardLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        wchar_t service[260] = {};
        DWORD serviceBytes = sizeof service - sizeof(wchar_t);
        if (RegGetValueW(cards, card, L"ServiceName", RRF_RT_REG_SZ, nullptr, service,
                         &serviceBytes) != ERROR_SUCCESS)
            continue;
        const std::wstring device = std::wstring(L"\\\\.\\") + service;
        const Win32Handle driver(CreateFileW(device.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
        if (!driver.IsValid())
            continue;
        DWORD oid = kPermanentAddressOid;
        unsigned char answer[260] = {};
        DWORD answered = 0;
        MacAddress mac{};
        if (DeviceIoControl(driver.Get(), kQueryGlobalStats, &oid, sizeof oid, answer,
                            sizeof answer, &answered, nullptr) &&
            answered >= mac.size()) {
            std::copy_n(answer, mac.size(), mac.begin());
            addresses.push_back(mac);
        }
    }
    RegCloseKey(cards);
    return addresses;
}

// Where the registry lists no card (some editions, and Wine) the adapter list still knows the
// Ethernet and wireless cards, with the address they use.
std::vector<MacAddress> AdapterAddresses()
{
    std::vector<MacAddress> addresses;
    const ULONG flags = GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                        GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16384;
    std::vector<unsigned char> buffer;
    ULONG result;
    do {
        buffer.resize(size);
        result =
            GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                 reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    } while (result == ERROR_BUFFER_OVERFLOW);
    if (result != ERROR_SUCCESS)
        return addresses;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter;
         adapter = adapter->Next) {
        if ((adapter->IfType != IF_TYPE_ETHERNET_CSMACD && adapter->IfType != IF_TYPE_IEEE80211) ||
            adapter->PhysicalAddressLength != 6)
            continue;
        MacAddress mac{};
        std::copy_n(adapter->PhysicalAddress, mac.size(), mac.begin());
        if (NonZero(mac))
            addresses.push_back(mac);
    }
    return addresses;
}

SYSTEM_INFO NativeSystemInfo()
{
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    return info;
}

} // namespace

std::vector<MacAddress> PermanentMacAddresses()
{
    std::vector<MacAddress> addresses = RegisteredCardAddresses();
    return addresses.empty() ? AdapterAddresses() : addresses;
}

std::string OsName()
{
    // GetVersionExW answers 6.2 on every later Windows unless the program's manifest names it;
    // the kernel's own record tells the truth.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    const auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0)
        return {};

    WindowsVersion version;
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.build = info.dwBuildNumber;
    version.platformId = info.dwPlatformId;
    version.productType = info.wProductType;
    version.architecture = NativeSystemInfo().wProcessorArchitecture;
    version.serverR2 = version.major == 5 && version.minor == 2 && GetSystemMetrics(SM_SERVERR2);
    return WindowsOsName(version) + " " +
           win32::Narrow(info.szCSDVersion, wcslen(info.szCSDVersion));
}

std::optional<std::uint64_t> TotalMemoryBytes()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return std::nullopt;
    return status.ullTotalPhys;
}

std::string CpuBrand()
{
    return detail::CpuidBrand().value_or(std::string());
}

std::string MachineArchitecture()
{
    switch (NativeSystemInfo().wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
        return "amd64";
    case PROCESSOR_ARCHITECTURE_IA64:
        return "ia64";
    case PROCESSOR_ARCHITECTURE_ARM64:
        return "arm64";
    case PROCESSOR_ARCHITECTURE_ARM:
        return "arm";
    case PROCESSOR_ARCHITECTURE_INTEL:
        return "x86";
    default:
        return {};
    }
}

} // namespace platform
