// Stands in for the main program: records each start (with its working folder) beside its own
// executable, and keeps running while a file named "stay" lies there.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

int main()
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    {
        std::ofstream record(folder / "started.txt", std::ios::app);
        record << fs::current_path().string() << '\n';
    }
    for (int i = 0; i < 600 && fs::exists(folder / "stay"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
