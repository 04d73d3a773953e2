// What vexa build writes to and reads from: an output that is an input or
// another output is refused before anything is written, inputs that are not
// regular files are refused at once, devices and FIFOs are written through,
// links are followed, long names work, and a replaced file keeps its mode
// and owner.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/output_safety_support.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

// Runs vexa in a scratch directory and compares its exit code, its output streams and the files
// left behind with fixed expectations. The refusal tests fill a directory, then hand a table of
// RefusalCase rows to ExpectRefused, which demands exit code 1 and an unchanged directory. The
// other tests call RunVexaProcess themselves and check the bytes, file type, mode or owner of what
// was written. Each test makes its own ScratchDir and sets options.directory to it, so the
// relative names in the arguments, sources and expected messages belong to that directory.
struct RefusalCase {
    std::vector<std::string> args;
    std::string out;
    std::string err;
};

// Runs each case in the directory; nothing in it may change.
void ExpectRefused(const ScratchDir& dir, const std::vector<RefusalCase>& cases) {
    ProcessOptions options;
    options.directory = dir.Path().string();
    for (const RefusalCase& c : cases) {
        std::string label;
        for (const std::string& arg : c.args) label += arg + " ";
        // Taken anew for each case, so a case that changes a file is reported under its own label
        // and does not make the later ones fail too.
        const Files before = Snapshot(dir.Path());
        // The reasons alone on standard error, without the error lines.
        std::vector<std::string> args = c.args;
        // Added to the copy only: the label in a failure message shows the arguments as the table
        // has them. Commands other than build run unchanged.
        if (!args.empty() && args.front() == "build") args.push_back("--diagnostics=none");
        const CommandResult r = RunVexaProcess(args, options);
        EXPECT_EQ(r.exitCode, 1) << label << r.signal;
        EXPECT_EQ(r.out, c.out) << label;
        EXPECT_EQ(r.err, c.err) << label;
        EXPECT_EQ(Snapshot(dir.Path()), before) << label;
    }
}

TEST(Targets, OutputThatIsAnInputOrAnotherOutputIsRefused) {
    ScratchDir d;
    d.Write("a.vexa", "NOOP\n");
    // The rows without --new that build plain code use this source, which sets its own code_start;
    // a.vexa has none and appears only with --new.
    d.Write("ins.vexa", "code_start default\nNOOP\n");
    // A hard link and a symbolic link give a.vexa two more names that differ as text, so comparing
    // the path strings would miss both.
    fs::create_hard_link(d.File("a.vexa"), d.File("hard.vexa"));
    fs::create_symlink("a.vexa", d.File("soft.vexa"));
    d.Write("b.vexa", "binc blob \"blob.bin\";\nNOOP\n");
    d.Write("blob.bin", "BLOB");
    // The code lies 80000800 - 80000000 = 0x800 bytes into the target, inside the 0x1000 bytes of
    // patch.bin. patch.bin is both the ptcf input and the output of its row.
    d.Write("p.vexa", "file_index 80000000\ncode_start 80000800\nptcf 80000000 \"patch.bin\"\nNOOP\n");
    d.Write("patch.bin", std::string(0x1000, 'P'));
    // Must exist: the file system resolves sub/../m.vexa only when sub is a directory. The
    // directory also serves the sub/x.txt rows.
    fs::create_directory(d.File("sub"));
    d.Write("game.prj", "a.vexa\nsub/../m.vexa\n");
    d.Write("m.vexa", "ADDIU t0, t0, 1\n");
    d.Write("list.pkt", "ins.vexa\n");
    d.Write("real.psx", "REAL");
    // Gives two outputs of one row different names for one existing file: -o real.psx and
    // --listing link.psx.
    fs::create_symlink("real.psx", d.File("link.psx"));
    const std::string isInput = "Output file is also an input file\n";
    const std::string twice = "Two output files are the same file\n";
    // Each reason starts with the refused output as it was typed and ends with the other file as
    // it was first named, for example sub/../m.vexa as the project spells it. In the rows with
    // x.txt neither output exists yet, so there is no file to compare and the clash has to be
    // found from the paths, with ./ and /./ making no difference.
    ExpectRefused(d, {
        {{"build", "a.vexa", "-o", "a.vexa", "--new"}, isInput, "vexa: a.vexa: the same file as the input a.vexa\n"},
        {{"build", "ins.vexa", "-o", "ins.vexa"}, isInput, "vexa: ins.vexa: the same file as the input ins.vexa\n"},
        {{"build", "a.vexa", "-o", "hard.vexa", "--new"}, isInput,
         "vexa: hard.vexa: the same file as the input a.vexa\n"},
        {{"build", "a.vexa", "-o", "soft.vexa", "--new"}, isInput,
         "vexa: soft.vexa: the same file as the input a.vexa\n"},
        {{"build", "b.vexa", "-o", "blob.bin", "--new"}, isInput,
         "vexa: blob.bin: the same file as the input blob.bin\n"},
        {{"build", "p.vexa", "-o", "patch.bin"}, isInput, "vexa: patch.bin: the same file as the input patch.bin\n"},
        {{"build", "game.prj", "-o", "m.vexa", "--new"}, isInput,
         "vexa: m.vexa: the same file as the input sub/../m.vexa\n"},
        {{"build", "game.prj", "-o", "./game.prj", "--new"}, isInput,
         "vexa: ./game.prj: the same file as the input game.prj\n"},
        {{"build", "list.pkt", "-o", "ins.vexa"}, isInput, "vexa: ins.vexa: the same file as the input ins.vexa\n"},
        {{"build", "a.vexa", "-o", "out.psx", "--new", "--sym", "a.vexa"}, isInput,
         "vexa: a.vexa: the same file as the input a.vexa\n"},
        {{"build", "b.vexa", "-o", "out.psx", "--new", "--listing", "blob.bin"}, isInput,
         "vexa: blob.bin: the same file as the input blob.bin\n"},
        {{"build", "a.vexa", "-o", "out.psx", "--new", "--sym", "out.psx"}, twice,
         "vexa: out.psx: the same file as the output out.psx\n"},
        {{"build", "a.vexa", "-o", "out.psx", "--new", "--sym", "x.txt", "--listing", "./x.txt"}, twice,
         "vexa: ./x.txt: the same file as the output x.txt\n"},
        {{"build", "a.vexa", "-o", "real.psx", "--new", "--listing", "link.psx"}, twice,
         "vexa: link.psx: the same file as the output real.psx\n"},
        {{"build", "a.vexa", "-o", "out.psx", "--new", "--sym", "sub/x.txt", "--listing", "sub/./x.txt"}, twice,
         "vexa: sub/./x.txt: the same file as the output sub/x.txt\n"},
    });
}

// New files of one name in different folders are different files: each is
// written.
TEST(Targets, NewOutputsOfOneNameInTwoFoldersAreBothWritten) {
    ScratchDir d;
    d.Write("a.vexa", "code_start default\nstart: SPD\n");
    fs::create_directory(d.File("d1"));
    fs::create_directory(d.File("d2"));
    ProcessOptions options;
    options.directory = d.Path().string();
    struct Case {
        std::vector<std::string> args;
        // This and the next two fields repeat the paths given in args, so the loop knows which
        // file should hold the image, the symbols and the listing.
        const char* image;
        const char* symbols;
        const char* listing;  // or null
    } cases[] = {
        {{"-o", "d1/out.bin", "--sym", "d2/out.bin"}, "d1/out.bin", "d2/out.bin", nullptr},
        {{"-o", "out.bin", "--sym", "d1/out.bin", "--listing", "d2/out.bin"}, "out.bin", "d1/out.bin", "d2/out.bin"},
    };
    for (const Case& c : cases) {
        // The first case leaves d1/out.bin and d2/out.bin behind. Without the removal the second
        // case would meet existing files and no longer test new ones. A name that is absent makes
        // std::remove fail, which does not matter here.
        for (const char* file : {"out.bin", "d1/out.bin", "d2/out.bin"}) std::remove(d.File(file).c_str());
        std::vector<std::string> args = {"build", "a.vexa", "--new"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult r = RunVexaProcess(args, options);
        EXPECT_EQ(r.exitCode, 0) << c.image << r.out << r.err;
        EXPECT_EQ(r.out, "Generation is over!\n4 bytes was generated\n") << c.image;
        EXPECT_EQ(ReadFile(d.File(c.image)), Words({0x27BD0004})) << c.image;
        // The label start has the address of the first instruction, which code_start default puts
        // at 00010000.
        EXPECT_EQ(ReadFile(d.File(c.symbols)), "00010000 start\n") << c.image;
        if (c.listing) {
            // Only the address that opens the first line is compared, so the rest of the listing's
            // layout can change without breaking this test.
            EXPECT_EQ(ReadFile(d.File(c.listing)).substr(0, 8), "00010000") << c.image;
        }
    }
}

// FIFOs, directories and devices as source, module, list, binc or ptcf file:
// the message of a file that cannot be opened, at once, and the reason.
TEST(Targets, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
    ScratchDir d;
    // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here. A
    // vexa that simply opened it would hang instead of reporting an error.
    ASSERT_EQ(::mkfifo(d.File("pipe").c_str(), 0644), 0);
    // The .prj and .pkt FIFOs stand for the list file itself, while the pipe_module files below
    // are regular lists that name a FIFO as their module. The two situations give different
    // messages.
    ASSERT_EQ(::mkfifo(d.File("pipe.prj").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(d.File("pipe.pkt").c_str(), 0644), 0);
    fs::create_directory(d.File("dir"));
    d.Write("pipe_module.prj", "pipe\n");
    d.Write("dir_module.prj", "dir\n");
    d.Write("pipe_module.pkt", "pipe\n");
    d.Write("binc.vexa", "binc b \"pipe\";\nNOOP\n");
    d.Write("ptcf.vexa", "file_index 80000000\ncode_start 80010000\nptcf 80000100 \"dir\"\nNOOP\n");
    // The target for the rows without --new. In ptcf.vexa the code starts 80010000 - 80000000 =
    // 0x10000 bytes in, which fits within these 0x20000 bytes.
    d.Write("image.psx", std::string(0x20000, '\0'));
    const std::string notRegular = ": not a regular file\n";
    // Directories are reported with the system's own error text, the other kinds with notRegular.
    // When the bad file is a module, standard output first shows the module's name and a blank
    // line. For binc and ptcf it shows the source line of the directive instead, 1 and 3.
    ExpectRefused(d, {
        {{"build", "pipe", "-o", "out.psx", "--new"}, "Input file is not exist\n", "vexa: pipe" + notRegular},
        {{"build", "dir", "-o", "out.psx", "--new"}, "Input file is not exist\n", "vexa: dir: Is a directory\n"},
        {{"build", "/dev/zero", "-o", "out.psx", "--new"}, "Input file is not exist\n",
         "vexa: /dev/zero" + notRegular},
        {{"build", "pipe_module.prj", "-o", "out.psx", "--new"}, "pipe\n\nInput file is not exist\n",
         "vexa: pipe" + notRegular},
        {{"build", "dir_module.prj", "-o", "out.psx", "--new"}, "dir\n\nInput file is not exist\n",
         "vexa: dir: Is a directory\n"},
        {{"build", "pipe_module.pkt", "-o", "image.psx"}, "pipe\n\nInput file is not exist\n",
         "vexa: pipe" + notRegular},
        {{"build", "pipe.prj", "-o", "out.psx", "--new"}, "Cant open project file\n", "vexa: pipe.prj" + notRegular},
        {{"build", "pipe.pkt", "-o", "image.psx"}, "Cant open paket file\n", "vexa: pipe.pkt" + notRegular},
        {{"build", "binc.vexa", "-o", "out.psx", "--new"}, "Line 1 error\nIncluded file 1 is not exist\n",
         "vexa: pipe" + notRegular},
        {{"build", "ptcf.vexa", "-o", "image.psx"}, "Line 3 error\nPatch file is not exist\n",
         "vexa: dir: Is a directory\n"},
    });
}

TEST(Targets, DirectoryAndFifoWithoutReaderAreRefusedAsOutputs) {
    ScratchDir d;
    d.Write("a.vexa", "code_start default\nNOOP\n");
    fs::create_directory(d.File("dir"));
    ASSERT_EQ(::mkfifo(d.File("pipe").c_str(), 0644), 0);
    const std::string notOpened = "Output file is not exist\n";
    // The --sym row names a good image path next to a bad symbol path. As ExpectRefused allows no
    // change, out.psx must not appear even though only the second output is at fault. The last row
    // must also return at once, although a plain open of a FIFO for writing waits for a reader.
    ExpectRefused(d, {
        {{"build", "a.vexa", "-o", "dir", "--new"}, notOpened, "vexa: dir: Is a directory\n"},
        {{"build", "a.vexa", "-o", "dir"}, notOpened, "vexa: dir: Is a directory\n"},
        {{"build", "a.vexa", "-o", "out.psx", "--new", "--sym", "dir"}, notOpened, "vexa: dir: Is a directory\n"},
        {{"build", "a.vexa", "-o", "pipe", "--new"}, notOpened, "vexa: pipe: no process reads the FIFO\n"},
    });
}

// A FIFO that a process reads receives the image; an insert, which needs
// offsets, fails with the reason.
TEST(Targets, FifoWithReaderIsWrittenThrough) {
    ScratchDir d;
    d.Write("a.vexa", "code_start default\nSPD\nNOOP\n");
    ASSERT_EQ(::mkfifo(d.File("pipe").c_str(), 0644), 0);
    // O_NONBLOCK lets this open succeed before any writer exists; without it the test would block
    // here and never start vexa. The descriptor stays open through both runs, so each of them
    // finds a reader.
    const int reader = ::open(d.File("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ProcessOptions options;
    options.directory = d.Path().string();
    CommandResult r = RunVexaProcess({"build", "a.vexa", "-o", "pipe", "--new"}, options);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    char bytes[64];
    // The 8 bytes of the image wait in the FIFO's buffer after vexa has exited, because the reader
    // is still open. They fit easily in the 64 bytes read here.
    const ssize_t got = ::read(reader, bytes, sizeof bytes);
    // A failed read returns -1, which as a size_t would be a huge length. Clamped to 0 it gives an
    // empty string, and the comparison fails cleanly.
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(std::max<ssize_t>(got, 0))), Words({0x27BD0004, 0}));

    r = RunVexaProcess({"build", "a.vexa", "-o", "pipe", "--diagnostics=none"}, options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Output file can't be written\n");
    EXPECT_EQ(r.err, "vexa: pipe: Illegal seek\n");
    ::close(reader);
    // The path must still be a FIFO after both runs, not a regular file put in its place.
    EXPECT_EQ(Snapshot(d.Path()).at("pipe"), "FIFO");
}

// A copy of the null device: written through, never replaced by a file;
// the symbol file and the listing may go to the same device.
TEST(Targets, DeviceIsWrittenThrough) {
    ScratchDir d;
    // Character device 1, 3 is the null device on Linux. A private node keeps the test away from
    // /dev/null itself, which a run as root could replace.
    if (::mknod(d.File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here (needs root): " << std::strerror(errno);
    }
    // Creating a node does not mean it can be opened: a file system mounted with nodev allows the
    // first and refuses the second.
    const int probe = ::open(d.File("null").c_str(), O_WRONLY);
    if (probe < 0) GTEST_SKIP() << "devices cannot be opened on this file system: " << std::strerror(errno);
    ::close(probe);
    d.Write("a.vexa", "code_start default\nNOOP\n");
    ProcessOptions options;
    options.directory = d.Path().string();
    // The last set names one device three times. The rule against two outputs being the same file
    // must not apply to it.
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"build", "a.vexa", "-o", "null", "--new"},
             std::vector<std::string>{"build", "a.vexa", "-o", "null"},
             std::vector<std::string>{"build", "a.vexa", "-o", "null", "--sym", "null", "--listing", "null"},
         }) {
        const CommandResult r = RunVexaProcess(args, options);
        EXPECT_EQ(r.exitCode, 0) << args.size() << r.out << r.err;
        EXPECT_EQ(r.out, "Generation is over!\n4 bytes was generated\n");
        struct stat info {};
        // lstat does not follow links, so a symbolic link left at this path would fail the check
        // as well.
        ASSERT_EQ(::lstat(d.File("null").c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
        // Only a.vexa and null may be there, so a leftover temporary file fails the test.
        EXPECT_EQ(Snapshot(d.Path()).size(), 2u);
    }
}

// Any name the file system takes: 255 bytes for the image, the symbol file
// and the listing.
TEST(Targets, LongestFileNames) {
    ScratchDir d;
    d.Write("a.vexa", "code_start default\nstart: SPD\n");
    // With ".psx" the name has 251 + 4 = 255 bytes, the usual limit for one name. A temporary name
    // made by adding a suffix to it would be too long.
    const std::string image(251, 'i');
    const std::string sym(255, 's');
    const std::string listing(255, 'l');
    ProcessOptions options;
    options.directory = d.Path().string();
    CommandResult r = RunVexaProcess({"build", "a.vexa", "-o", image + ".psx", "--new", "--sym", sym}, options);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(ReadFile(d.File(image + ".psx")), Words({0x27BD0004}));
    EXPECT_EQ(ReadFile(d.File(sym)), "00010000 start\n");
    // The second run has no --new and so inserts into an existing file. The 4 bytes of SPD replace
    // those from 0x800 to 0x803, and every other x must survive.
    d.Write(image + ".psx", std::string(0x1000, 'x'));
    r = RunVexaProcess({"build", "a.vexa", "-o", image + ".psx", "--listing", listing}, options);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    std::string expected(0x1000, 'x');
    expected.replace(0x800, 4, Words({0x27BD0004}));
    EXPECT_EQ(ReadFile(d.File(image + ".psx")), expected);
    EXPECT_EQ(ReadFile(d.File(listing)).substr(0, 8), "00010000");
    EXPECT_TRUE(Temporaries(Snapshot(d.Path())).empty());
}

// A link planted where a fixed temporary name would be is never written
// through; an output that is a link has the file it names replaced.
TEST(Targets, SymbolicLinks) {
    ScratchDir d;
    d.Write("a.vexa", "code_start default\nSPD\n");
    d.Write("victim.txt", "VICTIM");
    // Each name is one that a writer might derive from out.psx for its temporary file. Writing
    // through such a link would change the text of victim.txt.
    for (const char* planted : {"out.psx.vexa-part", "out.psx.tmp", ".out.psx"}) {
        fs::create_symlink("victim.txt", d.File(planted));
    }
    d.Write("real.psx", std::string(0x1000, 'r'));
    fs::create_symlink("real.psx", d.File("link.psx"));
    ProcessOptions options;
    options.directory = d.Path().string();
    // The expected state starts from this snapshot, so the planted links, victim.txt and link.psx
    // must all come out unchanged.
    const Files before = Snapshot(d.Path());
    CommandResult r = RunVexaProcess({"build", "a.vexa", "-o", "out.psx", "--new"}, options);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    r = RunVexaProcess({"build", "a.vexa", "-o", "out.psx"}, options);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    r = RunVexaProcess({"build", "a.vexa", "-o", "link.psx"}, options);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

    Files expected = before;
    // The first run makes a file of 4 bytes. The second writes at 0x800, so the gap of 0x800 - 4 =
    // 0x7FC bytes is filled with zeros and the file ends at 0x804.
    expected["out.psx"] = Words({0x27BD0004}) + std::string(0x7FC, '\0') + Words({0x27BD0004});
    expected["real.psx"] = std::string(0x1000, 'r').replace(0x800, 4, Words({0x27BD0004}));
    EXPECT_EQ(Snapshot(d.Path()), expected);
}

TEST(Targets, ReplacedFileKeepsModeAndOwner) {
    ScratchDir d;
    d.Write("a.vexa", "code_start default\nSPD\n");
    d.Write("out.psx", std::string(0x1000, 'o'));
    // Giving a file to another user normally takes root, so the owner is set and checked only
    // then.
    const bool root = ::geteuid() == 0;
    // Set with chmod because the umask does not affect it, and to a value that differs from the
    // common 0644 of a new file.
    ASSERT_EQ(::chmod(d.File("out.psx").c_str(), 0640), 0);
    if (root) {
        ASSERT_EQ(::chown(d.File("out.psx").c_str(), 1234, 2345), 0);
    }
    ProcessOptions options;
    options.directory = d.Path().string();
    // Both ways of building write the same out.psx in turn, so the second starts from the file
    // that the first one left.
    for (const bool insert : {true, false}) {
        std::vector<std::string> args = {"build", "a.vexa", "-o", "out.psx"};
        if (!insert) args.push_back("--new");
        const CommandResult r = RunVexaProcess(args, options);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        struct stat info {};
        ASSERT_EQ(::stat(d.File("out.psx").c_str(), &info), 0);
        // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(info.st_mode & 07777, 0640u) << insert;
        if (root) {
            EXPECT_EQ(info.st_uid, 1234u) << insert;
            EXPECT_EQ(info.st_gid, 2345u) << insert;
        }
    }
    // Placed last so that the mode checks have already run; only the owner part is reported as
    // skipped.
    if (!root) GTEST_SKIP() << "the owner part needs root";
}

}  // namespace
}  // namespace vexa::test
