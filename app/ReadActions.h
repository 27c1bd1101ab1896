#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "app/SymbolContent.h"

class QLabel;
class QPushButton;

namespace velmira::app {

// What the selected read's content is for, and the buttons that act on it: リンクを開く after
// the user confirms the address and its host, パスワードをコピー and ネットワークに接続 for a
// Wi-Fi login, 連絡先を保存 for a contact, 予定を保存 for an event, and アプリで開く, after a
// confirmation, for mailto:, tel:, sms: and geo:. A one-time password's key is never shown.
// Nothing opens or joins without the user asking.
class ReadActions : public QWidget {
    Q_OBJECT

public:
    explicit ReadActions(QWidget* parent);

    // The selected row's whole text, or none when no row is selected.
    void Show(const std::optional<QString>& text);
    // リンクを開く, for the list to place beside its copy buttons.
    QPushButton& OpenLinkButton() const { return *openLink_; }

private:
    void OpenLink();
    void ShowPassword();
    void CopyPassword();
    void JoinNetwork();
    void SaveContact();
    void SaveEvent();
    void OpenHandler();
    void SaveFile(const QString& title, const QString& name, const QString& filter,
                  const QString& suffix, const std::string& content);
    QString DetailsOf(ContentKind kind, const std::string& bytes);
    static QString HandlerText(ContentKind kind, const std::string& bytes);

    QString text_;
    QLabel* details_ = nullptr;
    QPushButton* openLink_ = nullptr;
    QPushButton* showPassword_ = nullptr;
    QPushButton* copyPassword_ = nullptr;
    QPushButton* joinNetwork_ = nullptr;
    QPushButton* saveContact_ = nullptr;
    QPushButton* saveEvent_ = nullptr;
    QPushButton* openHandler_ = nullptr;
    QString handlerText_;  // what アプリで開く opens, for people to read
    bool passwordShown_ = false;
};

}  // namespace velmira::app
