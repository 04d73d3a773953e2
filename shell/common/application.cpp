/*
 * Ties the console, host, project list and build state into one driver, and runs the Generate
 * command on them. An exception while generating becomes a report and an empty result.
 */
#include "shell/common/application.h"

namespace vexa {

// driver_ is declared after projectList_ and state_, so both exist when it receives them; keep
// that order.
Application::Application(Console& console, BuildHost& host)
    : console_(console), host_(host), driver_(BuildServices{projectList_, state_, console_, host_, {}, {}}) {}

std::optional<std::string> Application::Generate(std::string_view typedText, Direction direction) {
    BuildServices& services = driver_.Services();
    state_.buildMode = BuildMode::Single;
    console_.MoveCaretToEnd();
    try {
        std::string line = GenerateInstruction(typedText, direction);
        console_.Print(line + "\r\n");
        host_.Sound(Beep::Information);
        return line;
    } catch (const errStruct& record) {
        ReportError(services, record);
    } catch (const std::exception& e) {
        ReportUnexpected(services, e.what());
    } catch (...) {
        ReportUnexpected(services, "Unknown error\r\n");
    }
    return std::nullopt;
}

}  // namespace vexa
