// The application object that a front end owns: the project list, the build
// state and the driver, and the Generate command. Each build makes its own
// values; nothing of one build is kept for the next.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "driver/build_driver.h"
#include "files/project_list.h"
#include "isa/instruction_generator.h"

namespace vexa {

class Application {
public:
    Application(Console& console, BuildHost& host);

    // The Generate command: prints the generator's line with CR LF and
    // returns it, or reports the error and returns nothing.
    std::optional<std::string> Generate(std::string_view typedText, Direction direction);

    BuildDriver& Driver() { return driver_; }
    BuildState& State() { return state_; }
    Console& GetConsole() { return console_; }
    BuildHost& Host() { return host_; }

private:
    Console& console_;
    BuildHost& host_;
    PrjManager projectList_;
    BuildState state_;
    BuildDriver driver_;
};

}  // namespace vexa
