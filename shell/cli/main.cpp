// The vexa command line: build, gen, dis, pseudo and help on the shared driver.
#include <string>
#include <string_view>
#include <vector>

#include "shell/cli/cli_commands.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

// The arguments as UTF-8, whatever the ANSI code page: names of files in any
// language reach the build as the wide-character calls will open them.
int main() {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> words;
    for (int i = 1; wide && i < count; ++i) {
        const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string word(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
        if (length > 1) ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, word.data(), length, nullptr, nullptr);
        words.push_back(std::move(word));
    }
    ::LocalFree(wide);
    const std::vector<std::string_view> args(words.begin(), words.end());
    return vexa::cli::RunCommandLine(args);
}
#else
int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return vexa::cli::RunCommandLine(args);
}
#endif
