// Every VEXA source shown in README.md and docs/*.md builds as shipped, with
// the real vexa binary, and prints what the text says it prints.
//
// How a document marks its examples
// ---------------------------------
// A fenced block whose info string is `vexa` is VEXA source; every one of them
// is built. HTML comments, each alone on its line outside any fence, prepare
// and check the builds (the reader of the rendered page does not see them):
//
//   <!-- vexa-file NAME SIZE -->  writes a file of SIZE zero bytes (decimal, or
//                                 hexadecimal with 0x) into the example's folder.
//   <!-- vexa-file NAME -->       the next fenced block (of any language) is
//                                 written as the file NAME. A vexa block saved
//                                 this way is not built alone but by the next
//                                 run of the same example (a project module, a
//                                 source that another command builds).
//   <!-- vexa-as NAME -->         the next run block is saved as NAME instead
//                                 of main.vexa.
//   <!-- vexa-run ARGS -->        the arguments of the next run, as shell text
//                                 after `vexa` (default: build main.vexa -o
//                                 out.psx --new, with NAME for vexa-as).
//   <!-- vexa-expect LINE -->     one line of the console text that the next run
//                                 prints; the run must then print exactly these
//                                 lines on standard output and exit with 1.
//                                 Without it, the run must exit with 0 and print
//                                 "Generation is over!".
//   <!-- vexa-check ARGS -->      runs `vexa ARGS` in the folder of the last run;
//                                 its standard output must equal the text of the
//                                 next fenced block, and it must exit with 0.
//   <!-- vexa-keep -->            the next example goes on in the same folder
//                                 (its files and the outputs of earlier runs).
//
// A vexa block without vexa-file is a run block: it is saved and then run. An
// example is everything from its first comment or block to its run; the next
// one starts in a fresh folder unless vexa-keep says otherwise.
//
// Every document must hold at least one vexa block, and every fenced block
// must name its language, so that no source can hide in an unmarked fence.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

struct Fence {
    std::string info;
    std::string text;
    size_t line = 0;  // 1-based line of the opening fence
};

// One item of a document in order: a marker comment or a fenced block.
struct Item {
    std::optional<Fence> fence;
    std::string key;    // vexa-file, vexa-run, ...
    std::string value;  // the rest of the comment
    size_t line = 0;
};

std::string Trim(std::string_view text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(start, end - start + 1));
}

struct Document {
    std::vector<Item> items;
    std::vector<std::string> problems;
};

Document ReadDocument(const fs::path& path) {
    Document doc;
    std::ifstream in(path);
    std::string line;
    size_t number = 0;
    std::optional<Fence> open;
    while (std::getline(in, line)) {
        ++number;
        const std::string trimmed = Trim(line);
        if (open) {
            if (trimmed == "```") {
                const size_t opened = open->line;
                doc.items.push_back({std::move(open), {}, {}, opened});
                open.reset();
            } else {
                open->text += line + "\n";
            }
            continue;
        }
        if (trimmed.starts_with("```")) {
            open = Fence{Trim(std::string_view(trimmed).substr(3)), {}, number};
            if (open->info.empty()) doc.problems.push_back("line " + std::to_string(number) + ": a fence without a language");
            continue;
        }
        if (trimmed.starts_with("<!-- vexa-") && trimmed.ends_with("-->")) {
            std::string body = Trim(std::string_view(trimmed).substr(5, trimmed.size() - 8));
            size_t space = body.find(' ');
            Item item;
            item.key = body.substr(0, space);
            item.value = space == std::string::npos ? std::string() : Trim(std::string_view(body).substr(space + 1));
            item.line = number;
            doc.items.push_back(std::move(item));
        }
    }
    if (open) doc.problems.push_back("line " + std::to_string(open->line) + ": a fence that is never closed");
    return doc;
}

// Plays the items of one document.
class ExampleRunner {
public:
    explicit ExampleRunner(std::string doc) : doc_(std::move(doc)) {}

    void Play(const std::vector<Item>& items) {
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            if (item.fence) {
                if (item.fence->info == "vexa") {
                    ++sources_;
                    RunBlock(*item.fence);
                }
                continue;
            }
            const Fence* next = i + 1 < items.size() && items[i + 1].fence ? &*items[i + 1].fence : nullptr;
            if (item.key == "vexa-file") {
                if (File(item, next)) ++i;
            } else if (item.key == "vexa-as") {
                Prepare().name = item.value;
            } else if (item.key == "vexa-run") {
                Prepare().args = item.value;
            } else if (item.key == "vexa-expect") {
                Prepare().expected.push_back(item.value);
            } else if (item.key == "vexa-check") {
                if (Check(item, next)) ++i;
            } else if (item.key == "vexa-keep") {
                keep_ = true;
            } else {
                ADD_FAILURE() << Where(item.line) << "unknown marker " << item.key;
            }
        }
        EXPECT_FALSE(pending_ && pending_->unbuilt) << doc_ << ": a vexa block saved with vexa-file is never built";
        EXPECT_GT(sources_, 0) << doc_ << " shows no ```vexa block";
    }

private:
    struct Example {
        std::unique_ptr<ScratchDir> dir = std::make_unique<ScratchDir>();
        std::string name = "main.vexa";
        std::string args;
        std::vector<std::string> expected;
        bool unbuilt = false;  // holds a vexa block that no run has built yet
        bool ran = false;
    };

    std::string Where(size_t line) const { return doc_ + ":" + std::to_string(line) + ": "; }

    // The example that the next marker belongs to; a fresh one after a run.
    Example& Prepare() {
        if (!pending_ || (pending_->ran && !keep_)) {
            EXPECT_FALSE(pending_ && pending_->unbuilt) << doc_ << ": a vexa block saved with vexa-file is never built";
            pending_ = std::make_unique<Example>();
        } else if (pending_->ran) {
            // vexa-keep: the same folder, new settings.
            pending_->name = "main.vexa";
            pending_->args.clear();
            pending_->expected.clear();
            pending_->ran = false;
        }
        keep_ = false;
        return *pending_;
    }

    bool File(const Item& item, const Fence* next) {
        Example& example = Prepare();
        std::istringstream words(item.value);
        std::string name, size;
        words >> name >> size;
        if (name.empty()) {
            ADD_FAILURE() << Where(item.line) << "vexa-file needs a name";
            return false;
        }
        fs::create_directories(fs::path(example.dir->File(name)).parent_path());
        if (!size.empty()) {
            const bool hex = size.starts_with("0x");
            example.dir->Write(name, std::string(std::stoul(hex ? size.substr(2) : size, nullptr, hex ? 16 : 10), '\0'));
            return false;
        }
        if (!next) {
            ADD_FAILURE() << Where(item.line) << "vexa-file " << name << " is followed by no fenced block";
            return false;
        }
        example.dir->Write(name, next->text);
        if (next->info == "vexa") {
            ++sources_;
            example.unbuilt = true;
        }
        return true;
    }

    void RunBlock(const Fence& fence) {
        Example& example = Prepare();
        example.dir->Write(example.name, fence.text);
        const std::string args =
            example.args.empty() ? "build '" + example.name + "' -o out.psx --new" : example.args;
        const CommandResult r = RunVexa(args, example.dir->Path().string());
        const std::string where = Where(fence.line) + "vexa " + args + "\n";
        if (example.expected.empty()) {
            EXPECT_EQ(r.exitCode, 0) << where << r.out << r.err;
            EXPECT_NE(("\n" + r.out).find("\nGeneration is over!\n"), std::string::npos) << where << r.out;
        } else {
            std::string expected;
            for (const std::string& line : example.expected) expected += line + "\n";
            EXPECT_EQ(r.exitCode, 1) << where << r.out << r.err;
            EXPECT_EQ(r.out, expected) << where;
        }
        example.unbuilt = false;
        example.ran = true;
    }

    bool Check(const Item& item, const Fence* next) {
        if (!pending_ || !pending_->ran) {
            ADD_FAILURE() << Where(item.line) << "vexa-check before any run";
            return false;
        }
        if (!next) {
            ADD_FAILURE() << Where(item.line) << "vexa-check is followed by no fenced block";
            return false;
        }
        const CommandResult r = RunVexa(item.value, pending_->dir->Path().string());
        EXPECT_EQ(r.exitCode, 0) << Where(item.line) << "vexa " << item.value << "\n" << r.err;
        EXPECT_EQ(r.out, next->text) << Where(item.line) << "vexa " << item.value;
        return true;
    }

    std::string doc_;
    std::unique_ptr<Example> pending_;
    bool keep_ = false;
    int sources_ = 0;
};

std::vector<fs::path> Documents() {
    const fs::path root(VEXA_SOURCE_DIR);
    std::vector<fs::path> docs = {root / "README.md"};
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "docs")) {
        if (entry.path().extension() == ".md") docs.push_back(entry.path());
    }
    std::sort(docs.begin() + 1, docs.end());
    return docs;
}

TEST(DocBlocks, TheDocumentsAreThere) {
    const std::vector<fs::path> docs = Documents();
    for (const char* name : {"language.md", "psx-exe.md", "messages.md"}) {
        EXPECT_NE(std::find(docs.begin(), docs.end(), fs::path(VEXA_SOURCE_DIR) / "docs" / name), docs.end()) << name;
    }
}

TEST(DocBlocks, EverySourceBuildsAsShown) {
    for (const fs::path& path : Documents()) {
        SCOPED_TRACE(path.string());
        const Document doc = ReadDocument(path);
        for (const std::string& problem : doc.problems) ADD_FAILURE() << path.filename().string() << ":" << problem;
        ExampleRunner(path.filename().string()).Play(doc.items);
    }
}

}  // namespace
}  // namespace vexa::test
