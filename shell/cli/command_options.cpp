// Option reading of the command line.
#include "shell/cli/command_options.h"

#include <cstdio>

#include "shell/cli/cli_commands.h"

namespace vexa::cli {
namespace {

// Sets index only on a match. It is the position in defs and therefore also the slot in
// ParsedOptions::values.
const OptionDef* FindOption(const std::vector<OptionDef>& defs, std::string_view name, size_t& index) {
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].name == name || (!defs[i].alias.empty() && defs[i].alias == name)) {
            index = i;
            return &defs[i];
        }
    }
    return nullptr;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string_view>& args, const std::vector<OptionDef>& defs,
                           bool operandsEndOptions) {
    ParsedOptions parsed;
    parsed.values.resize(defs.size());
    // The first problem is kept; reading goes on so that --help still counts.
    auto fail = [&](std::string problem) {
        if (parsed.problem.empty()) parsed.problem = std::move(problem);
    };
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
            parsed.operands.push_back(arg);
            if (operandsEndOptions) optionsEnded = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            continue;
        }
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        if (arg.starts_with("--")) {
            if (size_t equals = arg.find('='); equals != std::string_view::npos) {
                name = arg.substr(0, equals);
                inlineValue = arg.substr(equals + 1);
            }
        }
        size_t index = 0;
        const OptionDef* def = FindOption(defs, name, index);
        // -xVALUE: a short option with its value joined to it.
        if (!def && !arg.starts_with("--") && arg.size() > 2) {
            def = FindOption(defs, arg.substr(0, 2), index);
            if (def && def->takesValue) {
                name = arg.substr(0, 2);
                inlineValue = arg.substr(2);
            } else {
                def = nullptr;
            }
        }
        if (!def) {
            fail("unknown option " + std::string(name));
            continue;
        }
        std::optional<std::string_view> value;
        if (!def->takesValue) {
            if (inlineValue) {
                fail(std::string(name) + " takes no value");
                continue;
            }
            value = std::string_view{};
        } else if (inlineValue) {
            value = inlineValue;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        }
        if (def->takesValue && (!value || value->empty())) {
            fail(std::string(name) + " needs a value");
            continue;
        }
        if (parsed.values[index]) {
            fail(std::string(def->name) + " given twice");
            continue;
        }
        parsed.values[index] = value;
    }
    return parsed;
}

// The precision arguments pass the lengths, since a view need not end in a zero byte. The usage
// text brings its own line end.
int Usage(std::string_view usage, std::string_view problem) {
    std::fprintf(stderr, "vexa: %.*s\n%.*s", static_cast<int>(problem.size()), problem.data(),
                 static_cast<int>(usage.size()), usage.data());
    return kExitUsage;
}

}  // namespace vexa::cli
