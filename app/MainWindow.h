#pragma once

#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <cstddef>
#include <optional>
#include <vector>

#include "app/FormMain.h"
#include "app/PictureBox.h"
#include "app/ReadActions.h"

class QAction;
class QPushButton;

namespace velmira::app {

// FormMain's window: Label1, the text box TextOrgString, the hidden Picture1, the list of
// reads (hidden until the full profile shows reads) and the menus.
// Each command's slot hands over to FormMain; a picture file dropped on the window is opened
// as the open command opens one.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();

    // Hands the commands to the form from now on; the 読み取り menu shows its settings.
    void Attach(FormMain* form);
    QLabel& Label1() const { return *label1_; }
    QPlainTextEdit& TextOrgString() const { return *textOrgString_; }
    PictureBox& Picture1() const { return *picture1_; }
    // The list of reads 読み取り結果 with its two buttons, placed as one.
    QWidget& ReadList() const { return *readList_; }
    QTableWidget& ReadTable() const { return *readTable_; }
    void SetReadRows(const std::vector<ReadRow>& rows);
    void SelectReadRow(std::size_t row);
    // 前のページ and 次のページ, shown for a document of several pages that hold symbols.
    void SetPageButtons(bool shown, bool previous, bool next);
    // The program is ending: a close no longer runs the unload.
    void MarkEnding() { ending_ = true; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void MnGetData();
    void MnOpen();
    void MnEnd();
    void MnVersion();
    void MnWholePicture(bool on);
    void MnCorrect(bool on);
    void MnReadScreen();
    void MnReadScreenPart();

private:
    void CreateControls();
    void CreateMenus();
    void CreateReadList(QWidget* client);
    void ShowReading(const ReadingSettings& reading);
    bool IsMenuShortcut(const QKeyEvent& key) const;
    void OpenLater(const QString& path);

    QLabel* label1_ = nullptr;
    QPlainTextEdit* textOrgString_ = nullptr;
    PictureBox* picture1_ = nullptr;
    QWidget* readList_ = nullptr;
    QTableWidget* readTable_ = nullptr;
    QPushButton* previousPage_ = nullptr;
    QPushButton* nextPage_ = nullptr;
    ReadActions* readActions_ = nullptr;
    QList<QAction*> commands_;
    // The keys that open a menu.
    QList<QKeySequence> menuKeys_;
    QAction* mnWholePicture_ = nullptr;
    QAction* mnReadScreenPart_ = nullptr;
    QAction* mnCorrect_ = nullptr;
    QAction* mnAuto_ = nullptr;
    QAction* mnShiftJis_ = nullptr;
    QAction* mnUtf8_ = nullptr;
    FormMain* form_ = nullptr;
    bool ending_ = false;
};

}  // namespace velmira::app
