#include "support/run_command.h"

#include <sys/wait.h>

#include <cstdio>

#include "support/test_support.h"

namespace vexa::test {

CommandResult RunVexa(const std::string& args, const std::string& directory) {
    ScratchDir capture;
    const std::string out = capture.File("stdout");
    const std::string err = capture.File("stderr");
    const std::string command = "cd '" + directory + "' && '" VEXA_CLI_PATH "' " + args + " >'" + out + "' 2>'" + err + "' </dev/null";
    const int status = std::system(command.c_str());
    CommandResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

}  // namespace vexa::test
