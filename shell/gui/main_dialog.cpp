// The VEXA window: layout in dialog units, the commands and the dialog's menu.
#include "shell/gui/main_dialog.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <utility>

#include "driver/error_reporter.h"
#include "files/paths.h"
#include "shell/common/info_texts.h"
#include "shell/gui/dialog_units.h"
#include "shell/gui/output_kind.h"
#include "shell/gui/path_rules.h"
#include "shell/gui/window_icon.h"

namespace vexa::gui {
namespace {

// A place in the dialog template, in dialog units, within group 0 to 3
// counted from the top.
struct Place {
    // x and y count from the dialog's corner, not the group's: the console at y 46 lies in the
    // info group, which spans 35 to 116. The group number only tells how far the layout moves the
    // control down.
    int group, x, y, width, height;
};

// Size of the whole template. With a base width of 8 and a base height of 16 pixels it is 227 * 8
// / 4 = 454 by 215 * 16 / 8 = 430 pixels, before the groups grow for their titles.
constexpr int kDialogWidth = 227;
constexpr int kDialogHeight = 215;
constexpr int kGroupCount = 4;
constexpr Place kOptionsGroup{0, 8, 5, 210, 25};
constexpr Place kInfoGroup{1, 8, 35, 210, 81};
constexpr Place kGenerateGroup{2, 8, 121, 210, 44};
constexpr Place kActionGroup{3, 8, 171, 210, 35};
constexpr Place kInsertCodeBox{0, 93, 15, 8, 8};
constexpr Place kShowUserInfoBox{0, 147, 15, 8, 8};
constexpr Place kConsole{1, 19, 46, 188, 63};
constexpr Place kInstructionField{2, 19, 139, 105, 12};
constexpr Place kReverseButton{2, 133, 130, 34, 14};
constexpr Place kForwardButton{2, 133, 146, 34, 14};
constexpr Place kCopyButton{2, 173, 130, 34, 14};
constexpr Place kClearButton{2, 173, 146, 34, 14};
constexpr Place kInButton{3, 19, 183, 40, 15};
constexpr Place kOutButton{3, 67, 183, 40, 15};
constexpr Place kCompileButton{3, 116, 183, 40, 15};
constexpr Place kClearInfoButton{3, 165, 183, 40, 15};
// Pixels added to the check boxes so that their own captions show.
constexpr int kInsertCodeWidening = 60;
// Unlike the template values, the widenings are pixels and do not scale with the font; PutCheckBox
// takes the size hint instead when that is wider.
constexpr int kShowUserInfoWidening = 78;

// The dialog is scaled down, to no less than this, until it fits the screen.
constexpr double kSmallestScale = 0.4;
// The least the scale drops in each round of FitToScreen, so that its loop ends even when rounding
// keeps the size unchanged.
constexpr double kScaleStep = 0.02;

// Longest instruction, in characters, for both the field and the text handed to the generator.
constexpr int kInstructionLength = 20;
// A stored error path may start with this; ShowErrorFile cuts it off to get the plain path.
constexpr std::string_view kSelectPrefix = "/select,";

// The order matters: the dialog starts with the first filter selected.
const QStringList& InputFilters() {
    static const QStringList filters{QStringLiteral("VEXA(*.vexa)"), QStringLiteral("Project(*.prj)"),
                                     QStringLiteral("Text file(*.txt)"), QStringLiteral("Assembler(*.asm)"),
                                     QStringLiteral("All files(*.*)")};
    return filters;
}

const QStringList& OutputFilters() {
    static const QStringList filters{QStringLiteral("PSX(*.psx)"), QStringLiteral("All files(*.*)")};
    return filters;
}

QRect Where(const GroupColumnLayout& layout, const Place& p) {
    return layout.InGroup(p.group, p.x, p.y, p.width, p.height);
}

// A check box widened to show its caption, centred on its template box.
void PutCheckBox(QCheckBox* box, const GroupColumnLayout& layout, const Place& place, int widening) {
    const QRect cell = Where(layout, place);
    const QSize hint = box->sizeHint();
    const int width = std::max(cell.width() + widening, hint.width());
    const int height = std::max(cell.height(), hint.height());
    // The offset is negative when the box is taller than its cell: with a cell of 16 pixels and a
    // box of 22 it is -3, so the box sticks out equally above and below.
    box->setGeometry(cell.x(), cell.y() + (cell.height() - height) / 2, width, height);
}

// The caption doubles as the object name, so a changed caption also changes the name the button is
// found by.
QPushButton* MakeButton(QWidget* parent, const char* caption) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(caption));
    // A right click on a control belongs to the control, not to the dialog.
    button->setContextMenuPolicy(Qt::PreventContextMenu);
    // The dialog has no default button; Enter presses only a focused one.
    button->setAutoDefault(false);
    return button;
}

QGroupBox* MakeGroup(QWidget* parent, const char* title) {
    auto* group = new QGroupBox(QString::fromLatin1(title), parent);
    group->setObjectName(QString::fromLatin1(title));
    return group;
}

// Shift+F10 and the menu key, as a context menu request from the keyboard.
bool IsMenuKey(const QKeyEvent& key) {
    // Keys of the numeric keypad carry an extra modifier, which must not spoil the exact
    // comparisons below.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) ||
           (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier);
}

QAction* AddEntry(QMenu& menu, const char* text, bool enabled) {
    QAction* action = menu.addAction(QString::fromLatin1(text));
    action->setEnabled(enabled);
    return action;
}

}  // namespace

// The order of the steps is fixed by what each one needs: the console and the host take finished
// controls, the application takes the console and the host, and the advice hooks into the
// application's services. Commands are connected last, when everything they use exists.
MainDialog::MainDialog(const HostWrapper& wrapHost, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      chooseFile_([this](const FileRequest& request) { return RunFileDialog(this, request); }),
      showFile_([this](const QString& path) { ShowOrComplain(path); }) {
    // A build writes into FIFOs and devices too: a reader that goes away, or
    // the limit on file sizes, fails the write with its reason instead of
    // ending the process and everything on screen.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    setWindowTitle(QStringLiteral("VEXA"));
    setWindowIcon(WindowIcon());
    setAcceptDrops(true);
    // The font the dialog starts with, kept as its own so that the layout
    // and the text stay in step.
    baseFont_ = font();
    // With every attribute marked as set, setFont takes none of them from the application's font,
    // even if that changes later.
    baseFont_.setResolveMask(QFont::AllPropertiesResolved);
    CreateControls();
    // The window has no native handle yet, so this first fit works with estimated frame margins;
    // showEvent fits again.
    FitToScreen();

    console_ = new InfoConsole(consoleView_, copyButton_);
    // Every control but the console, which has its own menu, opens the
    // dialog's menu from the keyboard.
    for (QWidget* control : std::initializer_list<QWidget*>{
             insertCodeBox_, showUserInfoBox_, instructionField_, reverseButton_, forwardButton_, copyButton_,
             clearButton_, inButton_, outButton_, compileButton_, clearInfoButton_}) {
        // Sends the control's events through eventFilter before the control itself sees them.
        control->installEventFilter(this);
    }
    // Only these are locked during a build. Copy, Clear, Clear info and the user info box stay
    // usable, so their handlers can run beside the worker.
    controlsHost_ = std::make_unique<ControlsHost>(
        this, std::vector<QWidget*>{inButton_, outButton_, reverseButton_, forwardButton_, compileButton_,
                                    insertCodeBox_});
    // With no wrapper given, wrappedHost_ stays null and the application gets the window's own
    // host.
    if (wrapHost) wrappedHost_ = wrapHost(*controlsHost_);
    app_ = std::make_unique<Application>(*console_, wrappedHost_ ? *wrappedHost_ : *controlsHost_);
    // Hooked in before ConnectCommands, so no command of the window can start a build ahead of it.
    advice_ = std::make_unique<BuildAdvice>(app_->Driver().Services());

    // The paths used until the user chooses or drops others; both lie in the directory that is
    // current at the start.
    inputPath_ = PathInCurrentDirectory(QStringLiteral("asm.vexa"));
    outputPath_ = PathInCurrentDirectory(QStringLiteral("code.psx"));
    insertCodeBox_->setChecked(insertCode_);
    showUserInfoBox_->setChecked(app_->State().showUserInfo);
    ConnectCommands();
}

// The process normally ends without destroying a dialog whose build still
// runs. Should it be destroyed anyway, the worker's calls into this thread
// are served until the build ends, so that joining it cannot deadlock.
MainDialog::~MainDialog() {
    // Delivers only queued calls, the kind CallOnOwnerThread posts and the worker blocks on; input
    // and paint events stay in the queue. The members are destroyed after this body, so they are
    // still there for the worker while the loop runs.
    while (app_->Driver().Busy()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QThread::yieldCurrentThread();
    }
}

// All the controls are children of the dialog, not of the group boxes. The groups come first so
// that they lie beneath the rest, and the order of creation is also the default order of the Tab
// key.
void MainDialog::CreateControls() {
    optionsGroup_ = MakeGroup(this, "Options");
    infoGroup_ = MakeGroup(this, "Info");
    generateGroup_ = MakeGroup(this, "Generate");
    actionGroup_ = MakeGroup(this, "Action");

    insertCodeBox_ = new QCheckBox(QStringLiteral("Insert code"), this);
    insertCodeBox_->setContextMenuPolicy(Qt::PreventContextMenu);
    insertCodeBox_->setObjectName(QStringLiteral("Insert code"));
    showUserInfoBox_ = new QCheckBox(QStringLiteral("Show user info"), this);
    showUserInfoBox_->setContextMenuPolicy(Qt::PreventContextMenu);
    showUserInfoBox_->setObjectName(QStringLiteral("Show user info"));

    consoleView_ = new QPlainTextEdit(this);
    consoleView_->setObjectName(QStringLiteral("console"));
    consoleView_->setReadOnly(true);
    // Must follow setReadOnly, which resets these flags. Keyboard selection lets the user move the
    // caret and so choose where a plain Print inserts.
    consoleView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    consoleView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    consoleView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    consoleView_->setAcceptDrops(false);
    // Refused by the view and its viewport alike, so that a file dropped on the console reaches
    // the dialog's dropEvent.
    consoleView_->viewport()->setAcceptDrops(false);

    instructionField_ = new QLineEdit(this);
    instructionField_->setObjectName(QStringLiteral("instruction"));
    instructionField_->setMaxLength(kInstructionLength);
    instructionField_->setAcceptDrops(false);

    reverseButton_ = MakeButton(this, "Reverse");
    forwardButton_ = MakeButton(this, "Forward");
    copyButton_ = MakeButton(this, "Copy");
    // Enabled by Generate once there is a line to copy, and disabled again when the info is
    // cleared.
    copyButton_->setEnabled(false);
    clearButton_ = MakeButton(this, "Clear");
    inButton_ = MakeButton(this, "IN");
    outButton_ = MakeButton(this, "OUT");
    compileButton_ = MakeButton(this, "Compile");
    clearInfoButton_ = MakeButton(this, "Clear info");
}

// Computes everything from the dialog's current font, so it has to run again after each setFont.
// It sets the window's size as well as the positions.
void MainDialog::PlaceControls() {
    const DialogUnits units(fontMetrics());
    // The options group stands for all four: its contents start where the style ends the title,
    // and the layout compares that with the template's one text line.
    const GroupColumnLayout layout(units, optionsGroup_->contentsRect().top());
    setFixedSize(units.X(kDialogWidth), layout.DialogHeight(kDialogHeight, kGroupCount));
    for (const auto& [group, place] : {std::pair{optionsGroup_, kOptionsGroup}, std::pair{infoGroup_, kInfoGroup},
                                       std::pair{generateGroup_, kGenerateGroup},
                                       std::pair{actionGroup_, kActionGroup}}) {
        group->setGeometry(layout.Group(place.group, place.x, place.y, place.width, place.height));
    }
    PutCheckBox(insertCodeBox_, layout, kInsertCodeBox, kInsertCodeWidening);
    PutCheckBox(showUserInfoBox_, layout, kShowUserInfoBox, kShowUserInfoWidening);
    for (const auto& [control, place] : std::initializer_list<std::pair<QWidget*, Place>>{
             {consoleView_, kConsole},        {instructionField_, kInstructionField},
             {reverseButton_, kReverseButton}, {forwardButton_, kForwardButton},
             {copyButton_, kCopyButton},       {clearButton_, kClearButton},
             {inButton_, kInButton},           {outButton_, kOutButton},
             {compileButton_, kCompileButton}, {clearInfoButton_, kClearInfoButton}}) {
        control->setGeometry(Where(layout, place));
    }
}

// The largest size the dialog's contents may have on its screen, window frame excluded. Without a
// screen the result is an empty size, which FitToScreen takes as no limit.
QSize MainDialog::RoomOnScreen() const {
    const QScreen* shownOn = screen();
    if (!shownOn) return {};
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) {
        // Not known before the window is shown: a title bar of about two
        // lines of the desktop's text, and thin borders.
        const int line = QFontMetrics(baseFont_).height();
        // Left, top, right, bottom. A line of 16 pixels gives 4, 32, 4 and 4, so a free area of
        // 1366 by 768 leaves 1358 by 732 for the dialog.
        frame = QMargins(line / 4, 2 * line, line / 4, line / 4);
    }
    return shownOn->availableGeometry().size().shrunkBy(frame);
}

// Starts from the full size each time, so the dialog grows back when it moves to a larger screen.
void MainDialog::FitToScreen() {
    double scale = 1.0;
    setFont(baseFont_);
    PlaceControls();
    const QSize room = RoomOnScreen();
    if (room.isEmpty()) return;
    // The size is measured again after each round, because font metrics and style margins do not
    // shrink exactly in step with the font size.
    while ((width() > room.width() || height() > room.height()) && scale > kSmallestScale) {
        const double needed = std::min(double(room.width()) / width(), double(room.height()) / height());
        // Aims for the size that fits, but goes down by at least one step. A dialog 600 pixels
        // high with room for 480 goes to 0.8; if it then measures 483, the ratio alone would give
        // about 0.795, so the step takes it to 0.78.
        scale = std::max(kSmallestScale, std::min(scale * needed, scale - kScaleStep));
        QFont scaled = baseFont_;
        // A font whose size was set in pixels reports a point size of -1 and must be scaled
        // through its pixel size, kept at 1 or more because Qt refuses zero.
        if (baseFont_.pointSizeF() > 0) {
            scaled.setPointSizeF(baseFont_.pointSizeF() * scale);
        } else {
            scaled.setPixelSize(std::max(1, int(baseFont_.pixelSize() * scale)));
        }
        setFont(scaled);
        PlaceControls();
    }
}

void MainDialog::showEvent(QShowEvent* event) {
    // The native window exists only from the first show on, and the flag keeps later shows from
    // connecting the signal again.
    if (!screenWatched_ && windowHandle()) {
        screenWatched_ = true;
        connect(windowHandle(), &QWindow::screenChanged, this, &MainDialog::FitToScreen);
    }
    // Done before the base class, which positions the dialog on its first show and needs the final
    // size for that.
    FitToScreen();
    QDialog::showEvent(event);
}

void MainDialog::ConnectCommands() {
    connect(inButton_, &QPushButton::clicked, this, &MainDialog::ChooseInput);
    connect(outButton_, &QPushButton::clicked, this, &MainDialog::ChooseOutput);
    connect(compileButton_, &QPushButton::clicked, this, &MainDialog::Compile);
    connect(reverseButton_, &QPushButton::clicked, this, &MainDialog::GenerateReverse);
    connect(forwardButton_, &QPushButton::clicked, this, &MainDialog::GenerateForward);
    connect(copyButton_, &QPushButton::clicked, this, &MainDialog::CopyInstruction);
    connect(clearButton_, &QPushButton::clicked, this, &MainDialog::ClearInstruction);
    connect(clearInfoButton_, &QPushButton::clicked, this, &MainDialog::ClearInfo);
    // Enter in the field works like the Forward button; keyPressEvent itself only clicks buttons.
    connect(instructionField_, &QLineEdit::returnPressed, this, &MainDialog::GenerateForward);
    connect(insertCodeBox_, &QCheckBox::toggled, this, [this](bool checked) { insertCode_ = checked; });
    // Goes straight into the shared build state, unlike insertCode_, which is read only when
    // Compile runs.
    connect(showUserInfoBox_, &QCheckBox::toggled, this,
            [this](bool checked) { app_->State().showUserInfo = checked; });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &MainDialog::About);
}

// Every command runs under the handlers of the generator commands.
template <typename Command>
void MainDialog::RunCommand(Command command) {
    BuildServices& services = app_->Driver().Services();
    // Taken before the command, since Compile may start a build and change the answer. If a build
    // was already running, an errStruct thrown here is dropped, because ReportError would use the
    // services that build is working with.
    const bool busy = app_->Driver().Busy();
    try {
        command();
    } catch (const errStruct& record) {
        if (!busy) ReportError(services, record);
    } catch (const std::exception& e) {
        console_->Print(e.what());
        app_->Host().Sound(Beep::Warning);
    } catch (...) {
        console_->Print("Unknown error\r\n");
        app_->Host().Sound(Beep::Warning);
    }
}

// The caret goes to the end first because Print inserts at the caret, which the user may have put
// in the middle of the text.
void MainDialog::PrintPathLine(const char* prefix, const std::string& path, std::string_view kindText) {
    console_->MoveCaretToEnd();
    console_->Print(prefix + path + std::string(kindText) + "\r\n");
}

// Overwrites path only after every check has passed; on false the old path stays and nothing is
// printed.
bool MainDialog::ChoosePath(FileDialogKind kind, const QStringList& filters, std::string& path, const char* prefix) {
    const QString chosen = chooseFile_(FileRequest{kind, FromBytePath(path), filters});
    if (chosen.isEmpty()) return false;
    std::string bytes = ToBytePath(chosen);
    // A name that does not fit the path buffer fails like a cancelled dialog.
    if (bytes.size() > kMaxPathBytes) return false;
    path = std::move(bytes);
    // The kind is worked out from the path just stored, and only for an output; an input line ends
    // after its name.
    PrintPathLine(prefix, path, kind == FileDialogKind::Save ? OutputKindText(KindOfOutput(path)) : "");
    update();
    app_->Host().Sound(Beep::Default);
    return true;
}

void MainDialog::ChooseInput() {
    RunCommand([this] { ChoosePath(FileDialogKind::Open, InputFilters(), inputPath_, "In: "); });
}

void MainDialog::ChooseOutput() {
    RunCommand([this] { ChoosePath(FileDialogKind::Save, OutputFilters(), outputPath_, "Out: "); });
}

void MainDialog::DropFiles(const QStringList& fileNames) {
    RunCommand([&] {
        // The last file of each sort wins: two input files and one other file leave the second
        // input and the other as output, with a line printed for each of the three.
        for (const QString& name : fileNames) {
            std::string path = ToBytePath(name);
            // Cut before the name is classified, so the sort and the stored path both come from
            // the shortened name.
            if (path.size() > kMaxPathBytes) path.resize(kMaxPathBytes);
            if (IsInputFileName(path)) {
                inputPath_ = path;
                PrintPathLine("In: ", inputPath_);
            } else {
                outputPath_ = path;
                PrintPathLine("Out: ", outputPath_, OutputKindText(KindOfOutput(outputPath_)));
            }
        }
        app_->Host().Sound(Beep::Default);
    });
}

void MainDialog::Compile() {
    RunCommand([this] {
        BuildDriver& driver = app_->Driver();
        // While it is not busy, no build reads the state or adds advice.
        if (driver.Busy()) return;
        advice_->Clear();
        // An insert into a PS-X EXE goes where its header says; one into a
        // disc image goes into its boot file, which is a PS-X EXE.
        const OutputKind kind = insertCode_ ? KindOfOutput(outputPath_) : OutputKind::Raw;
        BuildState& state = app_->State();
        // Written on every build, because the state lives on between builds. It is on for a disc
        // image too, whose boot file is itself an executable.
        state.exe.enabled = kind != OutputKind::Raw;
        if (kind != OutputKind::Disc) {
            // Empties what an earlier build may have left in the disc part of the state.
            state.disc = {};
            driver.StartBuild(inputPath_, outputPath_, insertCode_);
            return;
        }
        DiscOptions disc;
        // Capturing this is sound for as long as the build runs, since the destructor waits for
        // it. The message goes to standard error at once and to the advice for "Show warnings".
        disc.restored = [this](const std::string& imagePath) {
            const std::string said = imagePath + ": an interrupted change was rolled back from its journal";
            std::fprintf(stderr, "vexa-gui: %s\n", said.c_str());
            advice_->AddLine("vexa-gui: " + said + "\n");
        };
        driver.StartDiscBuild(inputPath_, outputPath_, std::move(disc));
    });
}

// Both generate buttons, their menu entries and Enter in the field end up here. The check for a
// running build is needed although the lock disables the buttons, because the instruction field
// stays enabled.
void MainDialog::Generate(Direction direction) {
    // The generator shares the console and the build state with a running build.
    if (app_->Driver().Busy()) return;
    RunCommand([this, direction] {
        // Gives one byte per character; a character outside Latin-1 becomes a question mark.
        const std::string typed = instructionField_->text().left(kInstructionLength).toLatin1().toStdString();
        const std::optional<std::string> line = app_->Generate(typed, direction);
        // Without a result the Copy button and the previous copy line stay as they were.
        if (!line) return;
        copyButton_->setEnabled(true);
        // InfoConsole::CopyInstruction takes the first 8 characters of this text for the
        // clipboard, so the generated word must stay at the front.
        console_->SetCopyText(*line + " [COPIED]\r\n");
    });
}

void MainDialog::GenerateReverse() { Generate(Direction::Reverse); }

void MainDialog::GenerateForward() { Generate(Direction::Forward); }

void MainDialog::CopyInstruction() {
    RunCommand([this] { console_->CopyInstruction(); });
}

void MainDialog::ClearInstruction() { instructionField_->clear(); }

void MainDialog::ClearInfo() {
    RunCommand([this] {
        // Also greys "Show error file", which BuildDialogMenu enables only while a path is stored.
        // The copy line is kept, but cannot be reached until Generate enables the button again.
        app_->State().SetErrorFilePath("");
        console_->ClearText();
        copyButton_->setEnabled(false);
    });
}

void MainDialog::FilesInfo() {
    RunCommand([this] {
        PrintFilesInfo(*console_, inputPath_, outputPath_);
        app_->Host().Sound(Beep::Default);
    });
}

void MainDialog::PrintPseudoInstructionList() {
    RunCommand([this] {
        PrintPseudoInstructions(*console_);
        app_->Host().Sound(Beep::Default);
    });
}

void MainDialog::ShowErrorFile() {
    RunCommand([this] {
        std::string target = app_->State().ErrorFilePath();
        // Turns "/select,out/a.vexa" into "out/a.vexa". A target shorter than the prefix compares
        // as different and is left whole.
        if (target.compare(0, kSelectPrefix.size(), kSelectPrefix) == 0) target.erase(0, kSelectPrefix.size());
        if (target.empty()) return;
        showFile_(FromBytePath(NativePath(target)));
    });
}

void MainDialog::ShowWarnings() {
    RunCommand([this] {
        console_->MoveCaretToEnd();
        // Lines returns its own list, so the printing works on a copy, and each line already
        // brings its CR LF.
        for (const std::string& line : advice_->Lines()) console_->Print(line);
    });
}

// The default behind showFile_: a failure is told in the console and on standard error with the
// reason the desktop gave, and nothing is thrown to RunCommand.
void MainDialog::ShowOrComplain(const QString& path) {
    QString whyNot;
    if (ShowFileInBrowser(path, &whyNot)) return;
    const std::string said = "cannot show " + ToBytePath(path) + ": " + whyNot.toStdString();
    console_->MoveCaretToEnd();
    console_->Print("Show error file: " + said + "\r\n");
    std::fprintf(stderr, "vexa-gui: %s\n", said.c_str());
    app_->Host().Sound(Beep::Warning);
}

void MainDialog::About() {
    RunCommand([this] {
        PrintAbout(*console_);
        app_->Host().Sound(Beep::Default);
    });
}

// The entries are greyed by the state at this moment, which may change while the menu is open.
// Compile, Generate and ShowErrorFile therefore check again when they run.
std::unique_ptr<QMenu> MainDialog::BuildDialogMenu() {
    auto menu = std::make_unique<QMenu>(this);
    const bool idle = !app_->Driver().Busy();
    const bool hasErrorFile = !app_->State().ErrorFilePath().empty();
    connect(AddEntry(*menu, "Files Info", idle), &QAction::triggered, this, &MainDialog::FilesInfo);
    connect(AddEntry(*menu, "Show error file", hasErrorFile), &QAction::triggered, this, &MainDialog::ShowErrorFile);
    connect(AddEntry(*menu, "Show warnings", idle && !advice_->Lines().empty()), &QAction::triggered, this,
            &MainDialog::ShowWarnings);
    connect(AddEntry(*menu, "Print pseudo instructions ", true), &QAction::triggered, this,
            &MainDialog::PrintPseudoInstructionList);
    menu->addSeparator();
    connect(AddEntry(*menu, "Compile", idle), &QAction::triggered, this, &MainDialog::Compile);
    connect(AddEntry(*menu, "Generate Reverse", idle), &QAction::triggered, this, &MainDialog::GenerateReverse);
    connect(AddEntry(*menu, "Generate Forward", idle), &QAction::triggered, this, &MainDialog::GenerateForward);
    menu->addSeparator();
    // Ends the dialog's exec, and with it the program, without waiting for a running build.
    connect(AddEntry(*menu, "Exit", true), &QAction::triggered, this, &QDialog::reject);
    menu->addSeparator();
    connect(AddEntry(*menu, "About", true), &QAction::triggered, this, &MainDialog::About);
    return menu;
}

void MainDialog::ShowDialogMenu(const QPoint& globalPos) {
    std::unique_ptr<QMenu> menu = BuildDialogMenu();
    menu->exec(globalPos);
}

void MainDialog::contextMenuEvent(QContextMenuEvent* event) {
    // Accepting keeps the request from travelling on to a parent widget.
    event->accept();
    ShowDialogMenu(QCursor::pos());
}

// The window system may turn the menu key into a context menu request of
// the focused control, which a text field would answer with its own menu;
// a right click keeps the control's own behaviour.
bool MainDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    const bool fromKeyboard =
        (event->type() == QEvent::ContextMenu &&
         static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) ||
        (event->type() == QEvent::KeyPress && IsMenuKey(*static_cast<QKeyEvent*>(event)));
    // Everything else, a right click included, takes the normal way to the control.
    if (!control || !fromKeyboard) return QDialog::eventFilter(watched, event);
    event->accept();
    // Opens at the control's lower left corner, since the mouse may be anywhere when the keyboard
    // asks.
    ShowDialogMenu(control->mapToGlobal(QPoint(0, control->height())));
    // Keeps the event from the control, which might otherwise open a second menu.
    return true;
}

// Enter clicks the focused button if there is one and is otherwise swallowed, so QDialog never
// gets to look for a default button. Other keys go on to QDialog, where Escape closes the window.
void MainDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && button->isEnabled()) button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainDialog::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL is enough for the drag to be taken; whether it names a local file is decided at the
    // drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainDialog::dropEvent(QDropEvent* event) {
    QStringList fileNames;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) fileNames << QDir::toNativeSeparators(url.toLocalFile());
    }
    // With only remote URLs the drop is not accepted and both paths stay as they are.
    if (fileNames.isEmpty()) return;
    event->acceptProposedAction();
    DropFiles(fileNames);
}

}  // namespace vexa::gui
