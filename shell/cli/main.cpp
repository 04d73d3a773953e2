// The vexa command line: build, gen, dis, pseudo and help on the shared driver.
#include <string_view>
#include <vector>

#include "shell/cli/cli_commands.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return vexa::cli::RunCommandLine(args);
}
