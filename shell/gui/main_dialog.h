// The VEXA window: the controls of the dialog, their commands, the dialog's
// menu, drag and drop, and the application object behind them.
#pragma once

#include <QDialog>
#include <QFont>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/common/application.h"
#include "shell/gui/build_advice.h"
#include "shell/gui/controls_host.h"
#include "shell/gui/desktop_services.h"
#include "shell/gui/info_console.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vexa::gui {

class MainDialog : public QDialog {
    Q_OBJECT

public:
    // Gets the host that locks the window's controls and returns the host the
    // build uses, which must pass every call on to it.
    using HostWrapper = std::function<std::unique_ptr<BuildHost>(BuildHost& controls)>;
    using FileChooser = std::function<QString(const FileRequest&)>;
    using FileBrowser = std::function<void(const QString& path)>;

    explicit MainDialog(const HostWrapper& wrapHost = {}, QWidget* parent = nullptr);
    ~MainDialog() override;

    // Replace the desktop's file dialogs and file manager.
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void SetFileBrowser(FileBrowser browser) { showFile_ = std::move(browser); }

    Application& App() { return *app_; }
    InfoConsole& Console() { return *console_; }
    const std::string& InputPath() const { return inputPath_; }
    const std::string& OutputPath() const { return outputPath_; }
    bool InsertCode() const { return insertCode_; }

    QGroupBox* OptionsGroup() const { return optionsGroup_; }
    QGroupBox* InfoGroup() const { return infoGroup_; }
    QGroupBox* GenerateGroup() const { return generateGroup_; }
    QGroupBox* ActionGroup() const { return actionGroup_; }
    QCheckBox* InsertCodeBox() const { return insertCodeBox_; }
    QCheckBox* ShowUserInfoBox() const { return showUserInfoBox_; }
    QPlainTextEdit* ConsoleView() const { return consoleView_; }
    QLineEdit* InstructionField() const { return instructionField_; }
    QPushButton* ReverseButton() const { return reverseButton_; }
    QPushButton* ForwardButton() const { return forwardButton_; }
    QPushButton* CopyButton() const { return copyButton_; }
    QPushButton* ClearButton() const { return clearButton_; }
    QPushButton* InButton() const { return inButton_; }
    QPushButton* OutButton() const { return outButton_; }
    QPushButton* CompileButton() const { return compileButton_; }
    QPushButton* ClearInfoButton() const { return clearInfoButton_; }

    // The dialog's menu with its entries greyed for the current state; the
    // caller shows it and then destroys it.
    std::unique_ptr<QMenu> BuildDialogMenu();

    // Each dropped file becomes the input or the output by its extension.
    void DropFiles(const QStringList& fileNames);

public slots:
    void ChooseInput();
    void ChooseOutput();
    void Compile();
    void GenerateReverse();
    void GenerateForward();
    void CopyInstruction();
    void ClearInstruction();
    void ClearInfo();
    void FilesInfo();
    void PrintPseudoInstructionList();
    void ShowErrorFile();
    // The warnings of the last build, and its error with its place and notes.
    void ShowWarnings();
    void About();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Shift+F10 and the menu key on a control other than the console.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    // The controls at their places in dialog units of the dialog's font.
    void PlaceControls();
    // Lays the dialog out in its own font, scaled down just enough for the
    // dialog and its frame to fit the available area of its screen.
    void FitToScreen();
    // The client size that fits the screen's available area with the frame.
    QSize RoomOnScreen() const;
    void ConnectCommands();
    void Generate(Direction direction);
    void ShowDialogMenu(const QPoint& globalPos);
    // The desktop's file manager shows the file; failing that, the reason in
    // the console and on standard error, and a warning beep.
    void ShowOrComplain(const QString& path);
    bool ChoosePath(FileDialogKind kind, const QStringList& filters, std::string& path, const char* prefix);
    // "In: " or "Out: ", the path, and for an output that is not a raw image
    // the kind that was found.
    void PrintPathLine(const char* prefix, const std::string& path, std::string_view kindText = {});
    template <typename Command>
    void RunCommand(Command command);

    QGroupBox* optionsGroup_ = nullptr;
    QGroupBox* infoGroup_ = nullptr;
    QGroupBox* generateGroup_ = nullptr;
    QGroupBox* actionGroup_ = nullptr;
    QCheckBox* insertCodeBox_ = nullptr;
    QCheckBox* showUserInfoBox_ = nullptr;
    QPlainTextEdit* consoleView_ = nullptr;
    QLineEdit* instructionField_ = nullptr;
    QPushButton* reverseButton_ = nullptr;
    QPushButton* forwardButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* inButton_ = nullptr;
    QPushButton* outButton_ = nullptr;
    QPushButton* compileButton_ = nullptr;
    QPushButton* clearInfoButton_ = nullptr;

    // Owned by the console view.
    InfoConsole* console_ = nullptr;
    std::unique_ptr<ControlsHost> controlsHost_;
    std::unique_ptr<BuildHost> wrappedHost_;
    std::unique_ptr<BuildAdvice> advice_;
    // Last, so that its build driver ends before the hosts and the advice go.
    std::unique_ptr<Application> app_;

    std::string inputPath_;
    std::string outputPath_;
    bool insertCode_ = true;
    QFont baseFont_;
    bool screenWatched_ = false;
    FileChooser chooseFile_;
    FileBrowser showFile_;
};

}  // namespace vexa::gui
