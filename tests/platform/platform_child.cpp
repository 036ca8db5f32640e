// Started by the platform tests:
//   platform_child write OUT [ARGUMENTS...]  writes its working folder and its arguments, each
//                                            ended by a zero byte, to OUT (whole or not at all)
//   platform_child wait STOP                 runs until the file STOP exists (a minute at most)
#include "DetachedProcess.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
    if (arguments.size() >= 2 && arguments[0] == "write") {
        const fs::path out = PathOf(arguments[1]);
        fs::path part = out;
        part += ".part";
        {
            std::ofstream file(part, std::ios::binary);
            const std::u8string folder = fs::current_path().u8string();
            file.write(reinterpret_cast<const char*>(folder.data()),
                       static_cast<std::streamsize>(folder.size()));
            file.put('\0');
            for (std::size_t i = 2; i < arguments.size(); ++i) {
                file << arguments[i];
                file.put('\0');
            }
        }
        fs::rename(part, out);
        return 0;
    }
    if (arguments.size() == 2 && arguments[0] == "wait") {
        const fs::path stop = PathOf(arguments[1]);
        for (int i = 0; i < 3000 && !fs::exists(stop); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 0;
    }
    return 2;
}
