#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "DetachedProcess.h"
#include "FileSteps.h"
#include "PlatformTestSupport.h"
#include "ProcessList.h"

#include <doctest.h>

namespace fs = std::filesystem;

TEST_CASE("a file that is not in use is replaced in one step")
{
    struct Case {
        const char* name;
        bool targetThere;
        bool olderParked;
    };
    const Case cases[] = {
        {"over an old file", true, false},
        {"where there was none", false, false},
        {"an older parked file is left to the clean-up", true, true},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        TempFolder temp;
        const fs::path source = temp / "new.dll";
        const fs::path target = temp / "程序.dll";
        const fs::path parked = temp / "程序.dll.utmp";
        WriteFile(source, "new");
        if (c.targetThere)
            WriteFile(target, "old");
        if (c.olderParked)
            WriteFile(parked, "older");
        platform::FileSteps steps;
        CHECK(platform::ReplaceInUse(Utf8(source), Utf8(target), steps) ==
              platform::Replacement::Replaced);
        CHECK(ReadFile(target) == "new");
        CHECK_FALSE(fs::exists(source));
        CHECK(fs::exists(parked) == c.olderParked);
    }
}

TEST_CASE("a running program is parked under .utmp where it cannot be replaced")
{
    TempFolder temp;
    const fs::path program = temp / platform::ExecutableFileName("QRVNassistant");
    const fs::path parked = PathOf(Utf8(program) + platform::kParkedSuffix);
    const fs::path stop = temp / "stop";
    fs::copy_file(ChildProgram(), program);
    const std::string running = ReadFile(program);
    WriteFile(parked, "an older parked copy");
    WriteFile(temp / "new", "new program");

    REQUIRE(platform::StartDetached(Utf8(program), {"wait", Utf8(stop)}, Utf8(temp.Path())));
    REQUIRE(Eventually([&] { return platform::IsExecutableRunning(Utf8(program)); }));
    platform::FileSteps steps;
#ifdef _WIN32
    CHECK_FALSE(steps.Remove(Utf8(program)));
#endif
    const platform::Replacement outcome =
        platform::ReplaceInUse(Utf8(temp / "new"), Utf8(program), steps);
    WriteFile(stop, "");

    CHECK(ReadFile(program) == "new program");
#ifdef _WIN32
    // Windows keeps a running program's file: it is renamed, and the new one takes its name.
    CHECK(outcome == platform::Replacement::Parked);
    CHECK(ReadFile(parked) == running);
#else
    // Elsewhere the running program keeps its old file open under no name.
    CHECK(outcome == platform::Replacement::Replaced);
    CHECK(ReadFile(parked) == "an older parked copy");
#endif
    CHECK(Eventually([&] { return !platform::IsExecutableRunning(Utf8(program)); }));
}

TEST_CASE("the single steps refuse what would lose a file")
{
    TempFolder temp;
    WriteFile(temp / "a", "a");
    WriteFile(temp / "b", "b");
    fs::create_directory(temp / "folder");
    platform::FileSteps steps;

    CHECK_FALSE(steps.Move(Utf8(temp / "a"), Utf8(temp / "b")));
    CHECK_FALSE(steps.Rename(Utf8(temp / "a"), Utf8(temp / "b")));
    CHECK_FALSE(steps.Replace(Utf8(temp / "a"), Utf8(temp / "folder")));
    CHECK_FALSE(steps.Remove(Utf8(temp / "folder")));
    CHECK_FALSE(steps.Remove(Utf8(temp / "missing")));
    CHECK(ReadFile(temp / "a") == "a");
    CHECK(ReadFile(temp / "b") == "b");

    CHECK(steps.Rename(Utf8(temp / "folder"), Utf8(temp / "folder 2")));
    CHECK(steps.Move(Utf8(temp / "a"), Utf8(temp / "folder 2" / "a")));
    CHECK(steps.Remove(Utf8(temp / "b")));
    CHECK(ReadFile(temp / "folder 2" / "a") == "a");
    CHECK_FALSE(fs::exists(temp / "b"));
}
