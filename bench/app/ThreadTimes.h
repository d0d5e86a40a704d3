#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sentora {

// CPU seconds this process's threads have used so far, split into the GUI thread's and the
// drawing's: Qt's render thread and the software rasteriser's threads ("llvmpipe-N").
struct ThreadTimes {
    double gui = 0;
    double drawing = 0;

    static ThreadTimes now() {
        ThreadTimes times;
        const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        const std::string self = std::to_string(getpid());
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream statFile(task.path() / "stat");
            std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
            // The name sits in parentheses and may hold spaces; utime and stime are the 12th and
            // 13th fields after it.
            const auto close = stat.rfind(')');
            if (close == std::string::npos) continue;
            const std::string name = stat.substr(stat.find('(') + 1, close - stat.find('(') - 1);
            std::istringstream rest(stat.substr(close + 2));
            std::string field;
            for (int skip = 0; skip < 11; ++skip) rest >> field;
            double user = 0;
            double system = 0;
            rest >> user >> system;
            const double seconds = (user + system) / tick;
            if (task.path().filename() == self) {
                times.gui += seconds;
            } else if (name == "QSGRenderThread" || name.starts_with("llvmpipe")) {
                times.drawing += seconds;
            }
        }
        return times;
    }

    ThreadTimes operator-(const ThreadTimes& earlier) const { return {gui - earlier.gui, drawing - earlier.drawing}; }
};

}  // namespace sentora
