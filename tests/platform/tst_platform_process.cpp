#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "DetachedProcess.h"
#include "PlatformTestSupport.h"
#include "ProcessList.h"
#include "WindowsCommandLine.h"

#include <doctest.h>

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Starts a copy of the helper that waits until the file "stop" appears in its folder.
struct WaitingChild {
    explicit WaitingChild(const fs::path& executable)
        : path(executable)
        , stop(executable.parent_path() / "stop")
    {
        fs::create_directories(executable.parent_path());
        fs::copy_file(ChildProgram(), executable);
        started = platform::StartDetached(Utf8(path), {"wait", Utf8(stop)},
                                          Utf8(executable.parent_path()));
    }
    ~WaitingChild() { WriteFile(stop, ""); }

    fs::path path;
    fs::path stop;
    bool started = false;
};

std::vector<std::string> Split(const std::string& record)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = record.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(record.substr(start, end - start));
    return parts;
}

// What a started program says it got: its working folder, then its arguments.
std::vector<std::string> RunAndRecord(const TempFolder& temp, const fs::path& workingFolder,
                                      const std::vector<std::string>& arguments)
{
    const fs::path out = temp / "record.bin";
    fs::remove(out);
    std::vector<std::string> all{"write", Utf8(out)};
    all.insert(all.end(), arguments.begin(), arguments.end());
    if (!platform::StartDetached(Utf8(ChildProgram()), all, Utf8(workingFolder)) ||
        !Eventually([&] { return fs::exists(out); }))
        return {};
    return Split(ReadFile(out));
}

} // namespace

TEST_CASE("the process list finds this test by its own path")
{
    CHECK(platform::IsExecutableRunning(platform::OwnExecutablePath()));
}

TEST_CASE("a started program is found by its path, until it ends; a copy elsewhere is not")
{
    TempFolder temp;
    const fs::path idle = temp / "idle" / platform::ExecutableFileName("程序");
    fs::create_directories(idle.parent_path());
    fs::copy_file(ChildProgram(), idle);

    WaitingChild child(temp / "运行 中" / platform::ExecutableFileName("程序"));
    REQUIRE(child.started);
    REQUIRE(Eventually([&] { return platform::IsExecutableRunning(Utf8(child.path)); }));
    CHECK_FALSE(platform::IsExecutableRunning(Utf8(idle)));
    CHECK_FALSE(platform::IsExecutableRunning(Utf8(temp / "nothing here")));

    // Other spellings of the same file.
#ifdef _WIN32
    std::string upper = Utf8(child.path);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string slashes = Utf8(child.path);
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    for (const std::string& spelling : {upper, slashes})
        CHECK_MESSAGE(platform::IsExecutableRunning(spelling), spelling);
#else
    fs::create_symlink(child.path, temp / "link");
    CHECK(platform::IsExecutableRunning(Utf8(temp / "link")));
#endif

    WriteFile(child.stop, "");
    CHECK(Eventually([&] { return !platform::IsExecutableRunning(Utf8(child.path)); }));
}

TEST_CASE("a detached program sees its arguments and its working folder")
{
    TempFolder temp;
    const fs::path folder = temp / "工作 目录";
    fs::create_directories(folder);
    const std::vector<std::string> arguments = {"plain",
                                                "two words",
                                                "主词 地域",
                                                "",
                                                "say \"hi\"",
                                                R"(C:\trailing\)",
                                                R"(a\\"b)",
                                                "tab\there",
                                                "中文参数，全角！",
                                                R"(\\server\share path\)"};
    const std::vector<std::string> record = RunAndRecord(temp, folder, arguments);
    REQUIRE(record.size() == arguments.size() + 1);
    CHECK(fs::equivalent(PathOf(record[0]), folder));
    for (std::size_t i = 0; i < arguments.size(); ++i)
        CHECK(record[i + 1] == arguments[i]);

    CHECK(RunAndRecord(temp, folder, {}) == std::vector<std::string>{record[0]});
}

TEST_CASE("a program or working folder that is not there starts nothing")
{
    TempFolder temp;
    CHECK_FALSE(platform::StartDetached(Utf8(temp / "missing"), {}, Utf8(temp.Path())));
    CHECK_FALSE(platform::StartDetached(Utf8(ChildProgram()), {"write", Utf8(temp / "out")},
                                        Utf8(temp / "no folder")));
}

TEST_CASE("Windows command lines quote what splitting would take apart")
{
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {{}, "p"},
        {{"a", "b"}, "p a b"},
        {{""}, "p \"\""},
        {{"two words"}, "p \"two words\""},
        {{"say \"hi\""}, R"(p "say \"hi\"")"},
        {{R"(C:\dir\)"}, R"(p C:\dir\)"},
        {{R"(C:\my dir\)"}, R"(p "C:\my dir\\")"},
        {{R"(a\\"b)"}, R"(p "a\\\\\"b")"},
        {{"主词 地域"}, "p \"主词 地域\""},
    };
    for (const Case& c : cases)
        CHECK(platform::WindowsCommandLine("p", c.arguments) == c.line);
    CHECK(platform::WindowsCommandLine(R"(C:\Program Files\Q\QRVNassistant.exe)", {}) ==
          R"("C:\Program Files\Q\QRVNassistant.exe")");
}
