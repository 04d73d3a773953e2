// docs/messages.md lists every message of the error record and of the list
// files, as the code's own tables produce them, and lists nothing else in its
// tables of build, generator and list errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "isa/err_struct.h"
#include "files/project_list.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

// Values that stand for the placeholders of the document.
constexpr int32_t kArgNumber = 314159;
constexpr int32_t kLine = 271827;  // shown plus 1
constexpr const char* kName = "\x01name\x01";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The message as the document writes it: no line end, placeholders named.
std::string AsDocumented(std::string text) {
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    text = ReplaceAll(text, std::to_string(kArgNumber), "<N>");
    text = ReplaceAll(text, std::to_string(kLine + 1), "<L>");
    return ReplaceAll(text, kName, "<name>");
}

// Every text that FormatErrorMessages and ListErrorMessage can give, found by
// setting each category field of the record to each code in turn.
std::set<std::string> MessagesOfTheCode() {
    const std::vector<int32_t errStruct::*> fields = {
        &errStruct::instructionError, &errStruct::valueError,  &errStruct::constantError, &errStruct::variableError,
        &errStruct::stringError,      &errStruct::directiveError, &errStruct::evenError,  &errStruct::fileError,
        &errStruct::stringsLimit,     &errStruct::layoutError, &errStruct::reg1Error,     &errStruct::reg2Error,
        &errStruct::reg3Error,
    };
    std::set<std::string> messages;
    for (int32_t kind : {kBuildError, kGeneratorError, 0}) {
        for (int32_t errStruct::*field : fields) {
            for (int32_t code = 1; code < 100; ++code) {
                errStruct record;
                record.kind = kind;
                record.argNumber = kArgNumber;
                record.name = kName;
                record.*field = code;
                for (const std::string& text : FormatErrorMessages(record)) messages.insert(AsDocumented(text));
            }
        }
    }
    errStruct withLine;
    withLine.kind = kBuildError;
    withLine.line = kLine;
    for (const std::string& text : FormatErrorMessages(withLine)) messages.insert(AsDocumented(text));
    for (int code = 1; code < 100; ++code) {
        for (bool packet : {false, true}) {
            const std::string text = ListErrorMessage(code, packet);
            if (!text.empty()) messages.insert(AsDocumented(text));
        }
    }
    return messages;
}

std::string MessagesDocument() { return ReadFile((std::filesystem::path(VEXA_SOURCE_DIR) / "docs" / "messages.md").string()); }

// The code spans in the first cell of each table row under the "## " sections
// whose titles are given.
std::set<std::string> DocumentedErrors(const std::string& doc, const std::set<std::string>& sections) {
    std::set<std::string> documented;
    bool inside = false;
    size_t start = 0;
    while (start < doc.size()) {
        size_t end = doc.find('\n', start);
        if (end == std::string::npos) end = doc.size();
        const std::string line = doc.substr(start, end - start);
        start = end + 1;
        if (line.starts_with("## ")) inside = sections.count(line.substr(3)) != 0;
        if (!inside || !line.starts_with("| `")) continue;
        const std::string cell = line.substr(1, line.find(" |", 1) - 1);
        for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
            const size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            documented.insert(cell.substr(open + 1, close - open - 1));
            open = close + 1;
        }
    }
    return documented;
}

TEST(MessagesDoc, ListsEveryMessageOfTheCode) {
    const std::set<std::string> messages = MessagesOfTheCode();
    ASSERT_GT(messages.size(), 50u);  // the tables were reached
    EXPECT_TRUE(messages.count("Line <L> error"));
    EXPECT_TRUE(messages.count("Included file <N> is not exist"));
    EXPECT_TRUE(messages.count("Constant name: <name>, redefinition"));
    const std::string doc = MessagesDocument();
    for (const std::string& message : messages) {
        EXPECT_NE(doc.find("`" + message + "`"), std::string::npos)
            << "docs/messages.md does not list `" << message << "`";
    }
}

TEST(MessagesDoc, ListsNoMessageThatTheCodeDoesNotHave) {
    const std::set<std::string> messages = MessagesOfTheCode();
    const std::set<std::string> documented =
        DocumentedErrors(MessagesDocument(), {"Build errors", "Generator errors", "Project and packet lists"});
    ASSERT_GT(documented.size(), 50u);
    for (const std::string& text : documented) {
        EXPECT_TRUE(messages.count(text)) << "docs/messages.md lists `" << text << "`, which the code never prints";
    }
}

}  // namespace
}  // namespace vexa::test
