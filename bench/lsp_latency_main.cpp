// vexa_lsp_latency: the time from an edit to its diagnostics in vexa lsp.
// Writes the benchmark program (50 modules of 1,499 lines by default),
// starts `vexa lsp` as a client would, opens one module, then edits it again
// and again (a comment added at its end, then taken away) and times each
// didChange from just before it is written to the arrival of the
// diagnostics for that version. Prints the median and the 90th percentile,
// and the median time of a whole `vexa build` of the project for comparison.
//
// usage: vexa_lsp_latency VEXA [--modules N] [--edits N] [--builds N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/program_generator.h"

// Measures how soon a language server answers an edit, by talking to a child process over two
// pipes in framed JSON-RPC. main writes a generated project, opens one module, and sends each edit
// after the diagnostics of the one before have come, so the measured times don't overlap. The
// edits travel in messages and leave the files on disk as they were. Once the server has ended,
// the same project is built several times by separate child processes, and the two medians are
// compared.
extern char** environ;

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class ServerProcess {
public:
    explicit ServerProcess(const std::string& vexa) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        // The child must not keep the write end of its own input, or it would see no end of input
        // when the destructor closes in_.
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::vector<char*> argv{const_cast<char*>(vexa.c_str()), const_cast<char*>("lsp"), nullptr};
        if (posix_spawn(&pid_, vexa.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("cannot start " + vexa);
        }
        close(toChild[0]);
        // With this copy of the write end left open, read would not report the end of the stream
        // after the server died, and Receive would wait for ever.
        close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
    }
    // Closing the input comes before the wait, so that a server still running meets the end of its
    // input. waitpid also reaps the child; its exit status is not looked at.
    ~ServerProcess() {
        close(in_);
        close(out_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    void Send(const Json& message) {
        const std::string body = message.dump();
        // The length counts the bytes of the body without the header: the exit message,
        // {"jsonrpc":"2.0","method":"exit"}, goes out with a length of 33.
        const std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        // A pipe may take just a part of a long message, so the rest is written until the whole
        // frame is through.
        for (size_t done = 0; done < framed.size();) {
            const ssize_t n = write(in_, framed.data() + done, framed.size() - done);
            if (n <= 0) throw std::runtime_error("the server stopped reading");
            done += static_cast<size_t>(n);
        }
    }

    // Returns the next whole message, reading more from the pipe only while buffer_ doesn't hold
    // one. Bytes after that message stay in buffer_ for the next call.
    Json Receive() {
        for (;;) {
            const size_t end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos) {
                // The number is taken from after the first colon, so Content-Length must be the
                // first header field. stoul skips the space before the digits and stops at the CR
                // after them.
                const size_t length = std::stoul(buffer_.substr(buffer_.find(':') + 1, end));
                if (buffer_.size() >= end + 4 + length) {
                    Json message = Json::parse(buffer_.substr(end + 4, length));
                    buffer_.erase(0, end + 4 + length);
                    return message;
                }
            }
            char chunk[65536];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) throw std::runtime_error("the server ended");
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // Reads until the diagnostics of `uri` for `version` arrive.
    void AwaitDiagnostics(const std::string& uri, int version) {
        for (;;) {
            const Json m = Receive();
            // Replies, other notifications and diagnostics of earlier versions are read and
            // dropped here. The method is tested first because a message without it may have no
            // params; a missing version becomes -1, which no document sent here has.
            if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri &&
                m["params"].value("version", -1) == version) {
                return;
            }
        }
    }

private:
    pid_t pid_ = 0;
    int in_ = -1, out_ = -1;
    std::string buffer_;
};

// Sorts its own copy and picks the value at the nearest rank, so the list must not be empty. For
// 41 values, p = 0.5 gives index 20 and p = 0.9 gives index 36.
double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
    return values[i];
}

// Times one build from just before the process is started until it has been reaped, so process
// start-up counts. The arguments and file actions are prepared before the clock starts.
double BuildMilliseconds(const std::string& vexa, const std::string& list, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{vexa, "build", list, "-o", output, "--new"};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not change or grow until the child
    // has been started.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, vexa.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + vexa);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const Clock::time_point end = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the build failed");
    return Milliseconds(end - start);
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc < 2) {
        std::fputs("usage: vexa_lsp_latency VEXA [--modules N] [--edits N] [--builds N]\n", stderr);
        return 2;
    }
    // posix_spawn does not search PATH, so a bare name means a file in the current directory.
    const std::string vexa = std::filesystem::absolute(argv[1]).string();
    vexa::bench::ProgramShape shape;
    int edits = 41, builds = 11;
    // Options come in pairs with their values; a last option without a value is ignored. Edits and
    // builds must both be at least 1, because Percentile needs a value to return.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (option == "--modules") shape.modules = static_cast<uint32_t>(value);
        else if (option == "--edits") edits = value;
        else if (option == "--builds") builds = value;
    }
    char pattern[] = "/tmp/vexa-lsp-latency-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no scratch directory");
    const std::filesystem::path dir = pattern;
    const vexa::bench::GeneratedProgram program = vexa::bench::GenerateProgram(shape);
    const std::string list = vexa::bench::WriteProject(program, dir).string();
    const size_t edited = program.modules.size() / 2;
    char name[32];
    // Must give the same file name as WriteProject does for this index: with 50 modules, index 25
    // and m25.vexa.
    std::snprintf(name, sizeof name, "m%02zu.vexa", edited);
    const std::string path = (dir / name).string();
    const std::string uri = "file://" + path;
    const std::string text = program.modules[edited];
    const Json end = {{"line", 0}, {"character", 0}};

    std::vector<double> latencies;
    {
        // The scope ends the server before the builds are timed, so that it doesn't compete with
        // them for the processors.
        ServerProcess server(vexa);
        server.Send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
                     {"params", {{"rootUri", "file://" + dir.string()}, {"capabilities", Json::object()}}}});
        server.Send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
        server.Send({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
                     {"params", {{"textDocument", {{"uri", uri}, {"languageId", "vexa"}, {"version", 1}, {"text", text}}}}}});
        server.AwaitDiagnostics(uri, 1);
        // The comment goes on the module's last line, which is empty: its text ends with LF.
        const uint32_t lastLine = static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n'));
        for (int version = 2; version < edits + 2; ++version) {
            // Version 1 was the opening, so edits start at 2: even versions add the comment and
            // odd ones take it away.
            const bool add = version % 2 == 0;
            const Json range = {{"start", {{"line", lastLine}, {"character", 0}}},
                                {"end", {{"line", lastLine}, {"character", add ? 0 : 7}}}};
            // Building the JSON message and framing it fall inside the measured time.
            const Clock::time_point start = Clock::now();
            server.Send({{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"},
                         {"params", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                     {"contentChanges", Json::array({{{"range", range}, {"text", add ? "; edit" : ""}}})}}}});
            server.AwaitDiagnostics(uri, version);
            latencies.push_back(Milliseconds(Clock::now() - start));
        }
        server.Send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
        server.Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    }
    std::vector<double> buildTimes;
    for (int i = 0; i < builds; ++i) buildTimes.push_back(BuildMilliseconds(vexa, list, (dir / "out.psx").string()));
    std::filesystem::remove_all(dir);

    const double median = Percentile(latencies, 0.5), p90 = Percentile(latencies, 0.9);
    const double build = Percentile(buildTimes, 0.5);
    std::printf("modules %u, lines %u, edits %d\n", shape.modules, program.sourceLines, edits);
    std::printf("edit to diagnostics: median %.2f ms, 90th percentile %.2f ms\n", median, p90);
    std::printf("whole vexa build (median of %d): %.2f ms; the median edit takes %.0f%% of it\n", builds, build,
                100.0 * median / build);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "vexa_lsp_latency: %s\n", e.what());
    return 1;
}
