#include "app/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "app/FormDesign.h"
#include "app/Twips.h"

namespace velmira::app {

namespace {

// The designed face first, then the Japanese gothic faces that Debian installs, so that
// Japanese text never shows as empty boxes.
QFont TextOrgStringFont() {
    QFont font;
    font.setFamilies({design::kTextOrgStringFont.toString(), QStringLiteral("MS Gothic"),
                      QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                      QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic")});
    font.setPointSize(design::kTextOrgStringPoints);
    return font;
}

// The first local file among the dropped things, if any.
std::optional<QString> DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return std::nullopt;
}

}  // namespace

MainWindow::MainWindow() {
    // Resizable, with a close button but neither a minimize nor a maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(design::kMainCaption.toString());
    setAcceptDrops(true);
    // Drops on the window and on the text box, which would take a dropped file as text,
    // are handled in one place, the event filter.
    installEventFilter(this);
    CreateControls();
    CreateMenus();
    resize(PixelRect(design::kMainWindow).size());
}

void MainWindow::CreateControls() {
    auto* client = new QWidget(this);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, Qt::white);
    client->setPalette(palette);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    label1_ = new QLabel(design::kLabel1Caption.toString(), client);
    label1_->setGeometry(PixelRect(design::kLabel1));
    label1_->adjustSize();  // sized to its text, on the white of the window

    textOrgString_ = new QPlainTextEdit(client);
    textOrgString_->setGeometry(PixelRect(design::kTextOrgString));
    textOrgString_->setFont(TextOrgStringFont());
    textOrgString_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textOrgString_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textOrgString_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A screen reader names the text box after its label.
    label1_->setBuddy(textOrgString_);
    // The menu shortcuts win over the text box's own keys (Ctrl+V imports, not pastes), and
    // files dropped on the text box open like files dropped on the window.
    textOrgString_->installEventFilter(this);
    textOrgString_->viewport()->installEventFilter(this);

    picture1_ = new PictureBox(client);
    picture1_->setGeometry(PixelRect(design::kMainPicture1));
    picture1_->hide();

    CreateReadList(client);
}

// One row a symbol: its number, page, state, kind and text, selected a whole row at a time.
void MainWindow::CreateReadList(QWidget* client) {
    readList_ = new QWidget(client);
    auto* column = new QVBoxLayout(readList_);
    column->setContentsMargins(0, 0, 0, 0);
    readTable_ = new QTableWidget(0, 5, readList_);
    readTable_->setAccessibleName(QStringLiteral("読み取り結果"));
    readTable_->setHorizontalHeaderLabels({QStringLiteral("番号"), QStringLiteral("ページ"),
                                           QStringLiteral("状態"), QStringLiteral("種類"),
                                           QStringLiteral("内容")});
    readTable_->verticalHeader()->hide();
    readTable_->horizontalHeader()->setStretchLastSection(true);
    readTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    readTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    readTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    readTable_->setWordWrap(false);
    column->addWidget(readTable_);
    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("コピー"), readList_);
    copy->setAccessibleName(QStringLiteral("コピー"));
    auto* copyAll = new QPushButton(QStringLiteral("すべてコピー"), readList_);
    copyAll->setAccessibleName(QStringLiteral("すべてコピー"));
    readActions_ = new ReadActions(readList_);
    column->addWidget(readActions_);
    buttons->addWidget(&readActions_->OpenLinkButton());
    previousPage_ = new QPushButton(QStringLiteral("前のページ"), readList_);
    previousPage_->setAccessibleName(QStringLiteral("前のページ"));
    nextPage_ = new QPushButton(QStringLiteral("次のページ"), readList_);
    nextPage_->setAccessibleName(QStringLiteral("次のページ"));
    previousPage_->hide();
    nextPage_->hide();
    buttons->addWidget(previousPage_);
    buttons->addWidget(nextPage_);
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(copyAll);
    column->addLayout(buttons);
    readList_->hide();

    connect(copy, &QPushButton::clicked, this, [this] {
        if (form_) form_->MnCopyRead();
    });
    connect(copyAll, &QPushButton::clicked, this, [this] {
        if (form_) form_->MnCopyAllReads();
    });
    connect(previousPage_, &QPushButton::clicked, this, [this] {
        if (form_) form_->MnPreviousPage();
    });
    connect(nextPage_, &QPushButton::clicked, this, [this] {
        if (form_) form_->MnNextPage();
    });
    // PageUp and PageDown turn the pages wherever the keyboard is in the window, while the
    // buttons show; the text box and the list give the keys up to them (eventFilter).
    auto* previousKey = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    connect(previousKey, &QShortcut::activated, this, [this] {
        if (form_ && previousPage_->isVisible()) form_->MnPreviousPage();
    });
    auto* nextKey = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(nextKey, &QShortcut::activated, this, [this] {
        if (form_ && nextPage_->isVisible()) form_->MnNextPage();
    });
    readTable_->installEventFilter(this);
    // Ctrl+C copies the selected row's text while the list has the keyboard.
    auto* copyKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), readTable_);
    copyKey->setContext(Qt::WidgetShortcut);
    connect(copyKey, &QShortcut::activated, this, [this] {
        if (form_) form_->MnCopyRead();
    });
    connect(readTable_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (form_ && row >= 0) form_->ReadSelected(static_cast<std::size_t>(row));
        readActions_->Show(form_ && row >= 0 ? form_->SelectedReadText() : std::nullopt);
    });
}

void MainWindow::SetReadRows(const std::vector<ReadRow>& rows) {
    const QSignalBlocker quiet(readTable_);
    readTable_->clearContents();
    readTable_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ReadRow& row = rows[static_cast<std::size_t>(r)];
        const QString cells[] = {QString::number(row.Number),
                                 row.Page > 0 ? QString::number(row.Page) : QString(), row.State,
                                 row.Kind, row.Text};
        for (int c = 0; c < 5; ++c)
            readTable_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    readTable_->resizeColumnsToContents();
    readTable_->horizontalHeader()->setStretchLastSection(true);
    readTable_->setCurrentCell(-1, -1);
    readActions_->Show(std::nullopt);
}

void MainWindow::SelectReadRow(std::size_t row) {
    const QSignalBlocker quiet(readTable_);
    readTable_->selectRow(static_cast<int>(row));
}

void MainWindow::SetPageButtons(bool shown, bool previous, bool next) {
    previousPage_->setVisible(shown);
    nextPage_->setVisible(shown);
    previousPage_->setEnabled(previous);
    nextPage_->setEnabled(next);
}

void MainWindow::CreateMenus() {
    QMenu* mnFile = menuBar()->addMenu(QStringLiteral("ファイル"));
    QAction* mnGetData = mnFile->addAction(
        QStringLiteral("ＱＲコード画像をクリップボードから取り込む"), this, &MainWindow::MnGetData);
    mnGetData->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    QAction* mnOpen = mnFile->addAction(QStringLiteral("ＱＲコード画像ファイルを開く"), this,
                                        &MainWindow::MnOpen);
    mnOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* mnEnd = mnFile->addAction(QStringLiteral("プログラム終了"), this, &MainWindow::MnEnd);
    mnEnd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* mnRead = menuBar()->addMenu(QStringLiteral("読み取り"));
    mnWholePicture_ =
        mnRead->addAction(QStringLiteral("画像全体から探す"), this, &MainWindow::MnWholePicture);
    mnWholePicture_->setCheckable(true);
    mnCorrect_ = mnRead->addAction(QStringLiteral("誤り訂正を行う"), this, &MainWindow::MnCorrect);
    mnCorrect_->setCheckable(true);
    QMenu* mnCharacterSet = mnRead->addMenu(QStringLiteral("文字コード"));
    auto* characterSets = new QActionGroup(mnCharacterSet);
    characterSets->setExclusive(true);
    const auto addCharacterSet = [&](const QString& caption, CharacterSet set) {
        QAction* action = mnCharacterSet->addAction(caption, this, [this, set] {
            if (form_) form_->MnCharacterSet(set);
        });
        action->setCheckable(true);
        characterSets->addAction(action);
        return action;
    };
    mnAuto_ = addCharacterSet(QStringLiteral("自動判定"), CharacterSet::Auto);
    mnShiftJis_ = addCharacterSet(QStringLiteral("Shift-JIS"), CharacterSet::ShiftJis);
    mnUtf8_ = addCharacterSet(QStringLiteral("UTF-8"), CharacterSet::Utf8);
    mnRead->addSeparator();
    QAction* mnReadScreen =
        mnRead->addAction(QStringLiteral("画面から読み取る"), this, &MainWindow::MnReadScreen);
    mnReadScreen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // In the full profile only.
    mnReadScreenPart_ = mnRead->addAction(QStringLiteral("画面の範囲を選んで読み取る"), this,
                                          &MainWindow::MnReadScreenPart);
    mnReadScreenPart_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    ShowReading(ReadingSettings{});

    QMenu* mnHelp = menuBar()->addMenu(QStringLiteral("ヘルプ"));
    QAction* mnVersion =
        mnHelp->addAction(QStringLiteral("バージョン情報"), this, &MainWindow::MnVersion);
    mnVersion->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

    commands_ = {mnGetData, mnOpen, mnEnd, mnReadScreen, mnReadScreenPart_, mnVersion};

    // The captions stay as designed, without the '&' that would mark a letter: each menu opens
    // with Alt and the first letter of its name in English, and F10 opens the first, as in
    // other desktop programs. Alt pressed and released alone is the menu bar's own (in the
    // styles that ask for it, Fusion among them): it takes the keyboard to the menus.
    const std::pair<QKeySequence, QMenu*> menuKeys[] = {
        {QKeySequence(Qt::ALT | Qt::Key_F), mnFile},
        {QKeySequence(Qt::ALT | Qt::Key_R), mnRead},
        {QKeySequence(Qt::ALT | Qt::Key_H), mnHelp},
        {QKeySequence(Qt::Key_F10), mnFile},
    };
    for (const auto& [keys, menu] : menuKeys) {
        new QShortcut(keys, this, [this, menu] { menuBar()->setActiveAction(menu->menuAction()); });
        menuKeys_ << keys;
    }
}

void MainWindow::Attach(FormMain* form) {
    form_ = form;
    if (form_) ShowReading(form_->Reading());
}

void MainWindow::ShowReading(const ReadingSettings& reading) {
    mnWholePicture_->setChecked(reading.WholePicture);
    mnCorrect_->setChecked(CorrectionOn(reading));
    mnAuto_->setChecked(reading.Bytes == CharacterSet::Auto);
    mnShiftJis_->setChecked(reading.Bytes == CharacterSet::ShiftJis);
    mnUtf8_->setChecked(reading.Bytes == CharacterSet::Utf8);
    mnReadScreenPart_->setVisible(!IsDesignedProfile(reading));
}

void MainWindow::MnReadScreenPart() {
    if (form_) form_->MnReadScreenPart();
}

void MainWindow::MnGetData() {
    if (form_) form_->MnGetData();
}

void MainWindow::MnOpen() {
    if (form_) form_->MnOpen();
}

void MainWindow::MnEnd() {
    if (form_) form_->MnEnd();
}

void MainWindow::MnVersion() {
    if (form_) form_->MnVersion();
}

void MainWindow::MnWholePicture(bool on) {
    if (form_) {
        form_->MnWholePicture(on);
        // Each way of reading keeps its own 誤り訂正を行う.
        ShowReading(form_->Reading());
    }
}

void MainWindow::MnCorrect(bool on) {
    if (form_) form_->MnCorrect(on);
}

void MainWindow::MnReadScreen() {
    if (form_) form_->MnReadScreen();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (form_) form_->Form_Resize();
}

// Activated, the window comes in front of the image window, even under a window manager
// that gives focus without raising.
void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) raise();
}

// Closing the window cannot be refused; it ends the program as MnEnd does.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (form_ && !ending_) form_->Form_Unload();
    event->accept();
}

// The file manager waits for the drop to finish; the command, with any message box it
// shows, runs once it has.
void MainWindow::OpenLater(const QString& path) {
    QTimer::singleShot(0, this, [this, path] {
        if (form_) form_->OpenDroppedFile(path);
    });
}

bool MainWindow::IsMenuShortcut(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    if (menuKeys_.contains(pressed)) return true;
    for (const QAction* command : commands_) {
        if (command->shortcut() == pressed) return true;
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Left unaccepted, the key goes to the menu command, or opens the menu, instead of
            // going to the text box.
            if (watched == textOrgString_ && IsMenuShortcut(*static_cast<QKeyEvent*>(event))) {
                return true;
            }
            if ((watched == textOrgString_ || watched == readTable_) && nextPage_->isVisible()) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) return true;
            }
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (DroppedFile(drag->mimeData())) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (const auto path = DroppedFile(drop->mimeData())) {
                drop->acceptProposedAction();
                OpenLater(*path);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace velmira::app
