#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "MachineFacts.h"
#include "WindowsVersionName.h"

#include <doctest.h>

#include <algorithm>
#include <set>
#include <sstream>

TEST_CASE("the machine's facts are there and plausible")
{
    for (const platform::MacAddress& mac : platform::PermanentMacAddresses())
        CHECK(std::any_of(mac.begin(), mac.end(), [](unsigned char b) { return b != 0; }));

    const auto memory = platform::TotalMemoryBytes();
    REQUIRE(memory.has_value());
    CHECK(*memory >= (64ULL << 20));
    CHECK(*memory <= (1ULL << 50));

    const std::string os = platform::OsName();
    CAPTURE(os);
    REQUIRE(os.size() > 2);
    CHECK(os.front() != ' ');
    CHECK(os.find(' ') != std::string::npos);
#ifdef _WIN32
    CHECK(os.rfind("Microsoft Windows ", 0) == 0);
#endif

    const std::string brand = platform::CpuBrand();
    CAPTURE(brand);
    CHECK(brand.size() <= 48);
#if defined(__i386__) || defined(__x86_64__)
    CHECK(brand.find_first_not_of(' ') != std::string::npos);
#endif

    const std::set<std::string> known = {"x86_64", "i686", "aarch64", "amd64", "x86",
                                         "arm64",  "ia64", "arm",     "armv7l"};
    CHECK(known.count(platform::MachineArchitecture()) == 1);
}

TEST_CASE("the processor's name is read from the Linux processor list")
{
    struct Case {
        const char* text;
        const char* brand;
    };
    const Case cases[] = {
        {"processor\t: 0\nmodel name\t: ARMv7 Processor rev 4 (v7l)\n",
         "ARMv7 Processor rev 4 (v7l)"},
        {"Hardware\t: BCM2835\nModel\t\t: Raspberry Pi 4 Model B Rev 1.4\n",
         "Raspberry Pi 4 Model B Rev 1.4"},
        {"model name\t:\nModel\t: later\n", ""},
        {"model name\t: 0123456789012345678901234567890123456789012345678901234",
         "012345678901234567890123456789012345678901234567"},
        {"processor\t: 0\nBogoMIPS\t: 38.40\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        std::istringstream cpuinfo(c.text);
        CHECK(platform::CpuBrandFromCpuinfo(cpuinfo) == c.brand);
    }
}

TEST_CASE("Windows versions have their names")
{
    struct Case {
        platform::WindowsVersion version;
        const char* name;
    };
    // major, minor, build, platform id, product type, architecture, server R2
    const Case cases[] = {
        {{4, 0, 1381, 2, 1, 0, false}, "Microsoft Windows NT 4.0"},
        {{4, 0, 950, 1, 1, 0, false}, "Microsoft Windows 95"},
        {{4, 0, 0, 3, 1, 0, false}, ""},
        {{4, 10, 1998, 1, 1, 0, false}, "Microsoft Windows 98"},
        {{4, 90, 3000, 1, 1, 0, false}, "Microsoft Windows Me"},
        {{5, 0, 2195, 2, 1, 0, false}, "Microsoft Windows 2000"},
        {{5, 1, 2600, 2, 1, 0, false}, "Microsoft Windows XP"},
        {{5, 2, 3790, 2, 1, 9, false}, "Microsoft Windows XP Professional x64 Edition"},
        {{5, 2, 3790, 2, 3, 9, false}, "Microsoft Windows Server 2003"},
        {{5, 2, 3790, 2, 3, 0, true}, "Microsoft Windows Server 2003 R2"},
        {{6, 0, 6002, 2, 1, 0, false}, "Microsoft Windows Vista"},
        {{6, 0, 6002, 2, 3, 9, false}, "Microsoft Windows Server 2008"},
        {{6, 1, 7601, 2, 1, 9, false}, "Microsoft Windows 7"},
        {{6, 1, 7601, 2, 2, 9, false}, "Microsoft Windows Server 2008 R2"},
        {{6, 2, 9200, 2, 1, 9, false}, "Microsoft Windows 8"},
        {{6, 3, 9600, 2, 1, 9, false}, "Microsoft Windows 8.1"},
        {{6, 3, 9600, 2, 3, 9, false}, "Microsoft Windows Server 2012 R2"},
        {{6, 4, 9841, 2, 1, 9, false}, ""},
        {{10, 0, 19045, 2, 1, 9, false}, "Microsoft Windows 10"},
        {{10, 0, 22631, 2, 1, 12, false}, "Microsoft Windows 11"},
        {{10, 0, 14393, 2, 3, 9, false}, "Microsoft Windows Server 2016"},
        {{10, 0, 17763, 2, 3, 9, false}, "Microsoft Windows Server 2019"},
        {{10, 0, 20348, 2, 2, 9, false}, "Microsoft Windows Server 2022"},
        {{10, 0, 26100, 2, 3, 9, false}, "Microsoft Windows Server 2025"},
        {{3, 51, 1057, 2, 1, 0, false}, "未知操作系统"},
        {{11, 0, 30000, 2, 1, 9, false}, "未知操作系统"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.version.major);
        CAPTURE(c.version.minor);
        CAPTURE(c.version.build);
        CHECK(platform::WindowsOsName(c.version) == c.name);
    }
}
