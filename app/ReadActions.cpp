/*
 * Turns the text of one read code into a line of details and the buttons that suit its kind:
 * opening links, using Wi-Fi data, saving contacts or events, or passing the text to a desktop
 * application. Show is the entry point: it stores the text, works out its kind and sets every
 * button, and the slots later act on that stored text. The link, Wi-Fi and save slots parse it
 * afresh, so no parsed structure is held between clicks. Opening anything outside the program goes
 * through a confirmation box whose default is to cancel. Joining a network is an asynchronous
 * D-Bus call whose failure is reported when it arrives.
 */
#include "app/ReadActions.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantMap>
#include <string>

#include "app/SymbolContent.h"

namespace velmira::app {

namespace {

constexpr auto kNetworkManager = "org.freedesktop.NetworkManager";

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Starts hidden because a child widget would otherwise appear together with its parent; Show later
// decides which buttons the current content needs. The label doubles as the accessible name.
QPushButton* Button(const QString& name, QWidget* parent, QLayout* row) {
    auto* button = new QPushButton(name, parent);
    button->setAccessibleName(name);
    button->hide();
    row->addWidget(button);
    return button;
}

// True only while the service owns its name on the system bus. The tests run in this order because
// interface() can be null without a connection, and calling through it would then crash.
bool NetworkManagerRuns() {
    QDBusConnection bus = QDBusConnection::systemBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QString::fromLatin1(kNetworkManager));
}

// NetworkManager's key management for the WIFI: T field; none for an open network.
QString KeyManagement(const QString& security) {
    // Upper-casing makes the comparison indifferent to case: "nopass" and an empty field both give
    // an empty result, "wep" gives "none", "WPA3" gives "sae", and any other value, such as
    // "WPA2", falls through to "wpa-psk". Here "none" is NetworkManager's word for static WEP, not
    // for an open network, which is why open networks return an empty string instead.
    const QString t = security.toUpper();
    if (t.isEmpty() || t == u"NOPASS") return {};
    if (t == u"WEP") return QStringLiteral("none");
    if (t == u"SAE" || t == u"WPA3") return QStringLiteral("sae");
    return QStringLiteral("wpa-psk");
}

}  // namespace

// Builds every widget once and leaves the choice of what is visible to Show. The link button is a
// child of this widget but joins neither layout here. The closing Show(std::nullopt) must come
// after all the widgets exist, since it dereferences each of them.
ReadActions::ReadActions(QWidget* parent) : QWidget(parent) {
    // The details on a line of their own, the kind's buttons under them.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    details_ = new QLabel(this);
    // The details hold text taken from the code that was read; as plain text, any markup in it is
    // displayed literally rather than rendered.
    details_->setTextFormat(Qt::PlainText);
    // A long text is cut at the list's edge rather than widening it.
    details_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(details_);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    // Placed by the list beside its copy buttons, for every row.
    openLink_ = new QPushButton(QStringLiteral("リンクを開く"), this);
    openLink_->setAccessibleName(openLink_->text());
    showPassword_ = Button(QStringLiteral("表示"), this, row);
    copyPassword_ = Button(QStringLiteral("パスワードをコピー"), this, row);
    joinNetwork_ = Button(QStringLiteral("ネットワークに接続"), this, row);
    saveContact_ = Button(QStringLiteral("連絡先を保存"), this, row);
    saveEvent_ = Button(QStringLiteral("予定を保存"), this, row);
    openHandler_ = Button(QStringLiteral("アプリで開く"), this, row);
    connect(openLink_, &QPushButton::clicked, this, &ReadActions::OpenLink);
    connect(showPassword_, &QPushButton::clicked, this, &ReadActions::ShowPassword);
    connect(copyPassword_, &QPushButton::clicked, this, &ReadActions::CopyPassword);
    connect(joinNetwork_, &QPushButton::clicked, this, &ReadActions::JoinNetwork);
    connect(saveContact_, &QPushButton::clicked, this, &ReadActions::SaveContact);
    connect(saveEvent_, &QPushButton::clicked, this, &ReadActions::SaveEvent);
    connect(openHandler_, &QPushButton::clicked, this, &ReadActions::OpenHandler);
    // The stretch takes up the spare width, so the visible buttons stay together at the start of
    // the row.
    row->addStretch();
    Show(std::nullopt);
}

// Resets the widget for a new row; nullopt means no row and is treated as empty plain text. A
// button needs both the matching kind and a successful parse, so content that merely looks like a
// contact or event offers nothing to save. handlerText_ has to be set before DetailsOf runs,
// because DetailsOf falls back on it.
void ReadActions::Show(const std::optional<QString>& text) {
    text_ = text.value_or(QString());
    passwordShown_ = false;
    const std::string bytes = text_.toStdString();
    const ContentKind kind = text ? KindOf(bytes) : ContentKind::Text;
    // The link button stays in place for every row, enabled for a link only.
    openLink_->setVisible(true);
    openLink_->setEnabled(kind == ContentKind::Link && ParseLink(bytes).has_value());
    const bool wifi = kind == ContentKind::Wifi && ParseWifi(bytes).has_value();
    showPassword_->setVisible(wifi);
    copyPassword_->setVisible(wifi);
    joinNetwork_->setVisible(wifi);
    // Without a running NetworkManager the button stays visible but disabled, while the password
    // can still be shown or copied.
    joinNetwork_->setEnabled(wifi && NetworkManagerRuns());
    saveContact_->setVisible(kind == ContentKind::Contact && ParseContact(bytes).has_value());
    saveEvent_->setVisible(kind == ContentKind::Event && ParseEvent(bytes).has_value());
    handlerText_ = HandlerText(kind, bytes);
    openHandler_->setVisible(!handlerText_.isEmpty());
    details_->setText(DetailsOf(kind, bytes));
    if (wifi) {
        // An open network has no password, so both password buttons are disabled for it. Other
        // kinds need no such step, as the buttons are hidden for them.
        const bool password = !ParseWifi(bytes)->password.empty();
        showPassword_->setEnabled(password);
        copyPassword_->setEnabled(password);
    }
}

// What a row's content is, in a line: never a password or a one-time password's key.
QString ReadActions::DetailsOf(ContentKind kind, const std::string& bytes) {
    if (kind == ContentKind::Wifi) {
        if (const auto network = ParseWifi(bytes))
            return QStringLiteral("ネットワーク: %1（%2）")
                .arg(FromUtf8(network->ssid), network->security.empty()
                                                  ? QStringLiteral("暗号化なし")
                                                  : FromUtf8(network->security));
    } else if (kind == ContentKind::Contact) {
        if (const auto contact = ParseContact(bytes)) {
            QStringList parts{FromUtf8(contact->name)};
            for (const ContactPhone& phone : contact->phones)
                parts << FromUtf8(phone.number);
            for (const std::string& mail : contact->emails)
                parts << FromUtf8(mail);
            // Drops the empty entries, such as a missing name, so that the joined line has no
            // stray separators: an empty name with one number and one mail address gives just
            // "number、mail".
            parts.removeAll(QString());
            return parts.join(QStringLiteral("、"));
        }
    } else if (kind == ContentKind::Event) {
        if (const auto event = ParseEvent(bytes)) {
            QString when = FromUtf8(event->start);
            // An event without an end shows its start alone; otherwise the two are joined as
            // "start ～ end", exactly as the parser delivered them.
            if (!event->end.empty()) when += QStringLiteral(" ～ ") + FromUtf8(event->end);
            QString line = QStringLiteral("予定: %1（%2）").arg(FromUtf8(event->summary), when);
            if (!event->location.empty())
                line += QStringLiteral(" 場所: ") + FromUtf8(event->location);
            return line;
        }
    } else if (kind == ContentKind::OneTimePassword) {
        // Only the issuer and the account are read from the parsed key, and the secret is left out
        // of the line. The warning goes with every such code.
        if (const auto key = ParseOneTimePassword(bytes))
            return QStringLiteral(
                       "ワンタイムパスワードの鍵: %1 %2（鍵は表示しません）"
                       "　警告: ログイン用の秘密の鍵です。信頼できる認証アプリにだけ登録して"
                       "ください。")
                .arg(FromUtf8(key->issuer), FromUtf8(key->account));
    }
    // Reached for mail, telephone, message and place content, for plain text and links, and when a
    // parse above fails. For the kinds not handled by HandlerText this is an empty string, which
    // clears the label.
    return handlerText_;
}

// What the desktop's handler is asked to open for a mail address, a telephone number, a
// message or a place; empty for other content.
QString ReadActions::HandlerText(ContentKind kind, const std::string& bytes) {
    // The result has two uses: it is the details line, and its being non-empty is what makes the
    // open button visible. A kind whose parse fails therefore returns an empty string and offers
    // no button.
    if (kind == ContentKind::Mail) {
        if (const auto mail = ParseMail(bytes)) {
            QStringList to;
            for (const std::string& address : mail->to)
                to << FromUtf8(address);
            QString line = QStringLiteral("メール宛先: ") + to.join(QStringLiteral("、"));
            if (!mail->subject.empty()) line += QStringLiteral(" 件名: ") + FromUtf8(mail->subject);
            return line;
        }
    } else if (kind == ContentKind::Phone) {
        if (const auto phone = ParsePhone(bytes))
            return QStringLiteral("電話番号: ") + FromUtf8(phone->number);
    } else if (kind == ContentKind::Sms) {
        if (const auto sms = ParseSms(bytes)) {
            QStringList numbers;
            for (const std::string& number : sms->numbers)
                numbers << FromUtf8(number);
            QString line = QStringLiteral("SMS宛先: ") + numbers.join(QStringLiteral("、"));
            if (!sms->body.empty()) line += QStringLiteral(" 本文: ") + FromUtf8(sms->body);
            return line;
        }
    } else if (kind == ContentKind::Place) {
        if (const auto place = ParsePlace(bytes))
            return QStringLiteral("位置: 緯度 %1 経度 %2")
                .arg(place->latitude, 0, 'f', 6)
                .arg(place->longitude, 0, 'f', 6);
    }
    return {};
}

// The text's own scheme opens in the handler the desktop has for it, once the user confirms.
void ReadActions::OpenHandler() {
    if (handlerText_.isEmpty()) return;
    QMessageBox box(QMessageBox::Question, QStringLiteral("アプリで開く"),
                    QStringLiteral("デスクトップのアプリで開きますか?\n\n%1\n\n%2")
                        .arg(handlerText_, text_.trimmed()),
                    QMessageBox::NoButton, window());
    QPushButton* open = box.addButton(QStringLiteral("開く"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    // With cancel as both the default and the escape button, pressing Enter or Escape straight
    // away opens nothing; the user has to choose the other button.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() != open) return;
    const QUrl url(text_.trimmed(), QUrl::StrictMode);
    // A non-empty handlerText_ shows only that one of the parsers accepted the text. This list,
    // checked on the URL as Qt parsed it, limits what reaches the desktop to four schemes; strict
    // mode makes malformed text invalid instead of repairing it.
    static const QStringList schemes{QStringLiteral("mailto"), QStringLiteral("tel"),
                                     QStringLiteral("sms"), QStringLiteral("geo")};
    if (url.isValid() && schemes.contains(url.scheme().toLower())) QDesktopServices::openUrl(url);
}

// The whole address, the host as it will be contacted and as people read it, and what is
// suspicious about it; the address opens only when the user presses 開く.
void ReadActions::OpenLink() {
    const auto link = ParseLink(text_.toStdString());
    if (!link || (link->scheme != "http" && link->scheme != "https")) return;
    QString message = QStringLiteral("次のアドレスを開きますか?\n\n%1\n\n接続先: %2")
                          .arg(FromUtf8(link->address), FromUtf8(link->host));
    // The second host line appears only when the readable form differs from the one that will be
    // contacted, as with an internationalised name.
    if (link->shownHost != link->host)
        message += QStringLiteral("\n表示上のホスト名: %1").arg(FromUtf8(link->shownHost));
    if (link->mixedScripts)
        message += QStringLiteral(
            "\n\n警告: ホスト名に、ラテン文字と見分けにくい別の文字体系の文字が使われています。"
            "別のサイトを装っている可能性があります。");
    if (link->userBeforeHost)
        message += QStringLiteral(
            "\n\n警告: ホスト名の前にユーザー名 (@ の前の部分) があります。"
            "実際の接続先は上の接続先です。");
    QMessageBox box(link->Warns() ? QMessageBox::Warning : QMessageBox::Question,
                    QStringLiteral("リンクを開く"), message, QMessageBox::NoButton, window());
    QPushButton* open = box.addButton(QStringLiteral("開く"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() != open) return;
    const QUrl url(FromUtf8(link->address), QUrl::StrictMode);
    // The scheme is tested again on Qt's own parse of the address, so what is handed to the
    // desktop is http or https by that reading as well. QUrl gives the scheme in lower case, so a
    // plain comparison is enough.
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) return;
    QDesktopServices::openUrl(url);
}

void ReadActions::ShowPassword() {
    const auto network = ParseWifi(text_.toStdString());
    if (!network) return;
    passwordShown_ = !passwordShown_;
    // Takes the part before the password marker, or the whole text when there is no marker.
    // Toggling thus works from the label itself: "X  パスワード: abc" goes back to "X", and showing it
    // again appends the marker and password to "X".
    QString shown = details_->text().section(QStringLiteral("  パスワード: "), 0, 0);
    if (passwordShown_) shown += QStringLiteral("  パスワード: ") + FromUtf8(network->password);
    details_->setText(shown);
    showPassword_->setText(passwordShown_ ? QStringLiteral("隠す") : QStringLiteral("表示"));
}

void ReadActions::CopyPassword() {
    if (const auto network = ParseWifi(text_.toStdString()))
        QGuiApplication::clipboard()->setText(FromUtf8(network->password));
}

// NetworkManager makes the connection and joins it; it asks for nothing more than the name,
// key management and key.
void ReadActions::JoinNetwork() {
    const auto network = ParseWifi(text_.toStdString());
    if (!network || !NetworkManagerRuns()) return;
    // Qt can only marshal this nested map, a{sa{sv}} on the bus, once its type is registered;
    // registering it again on later clicks does no harm.
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    // The name goes as raw bytes because NetworkManager expects a byte array for ssid; the
    // connection's id, by contrast, is a readable string.
    QVariantMap wireless{{QStringLiteral("ssid"), QByteArray::fromStdString(network->ssid)},
                         {QStringLiteral("mode"), QStringLiteral("infrastructure")}};
    if (network->hidden) wireless.insert(QStringLiteral("hidden"), true);
    QMap<QString, QVariantMap> settings{
        {QStringLiteral("connection"),
         {{QStringLiteral("id"), FromUtf8(network->ssid)},
          {QStringLiteral("type"), QStringLiteral("802-11-wireless")}}},
        {QStringLiteral("802-11-wireless"), wireless}};
    const QString keys = KeyManagement(FromUtf8(network->security));
    // An open network gets no security section at all. For the others the field holding the
    // password depends on the mode: WEP keys go in wep-key0, while wpa-psk and sae both use psk.
    if (!keys.isEmpty()) {
        QVariantMap security{{QStringLiteral("key-mgmt"), keys}};
        if (keys == u"none")
            security.insert(QStringLiteral("wep-key0"), FromUtf8(network->password));
        else
            security.insert(QStringLiteral("psk"), FromUtf8(network->password));
        settings.insert(QStringLiteral("802-11-wireless-security"), security);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kNetworkManager), QStringLiteral("/org/freedesktop/NetworkManager"),
        QString::fromLatin1(kNetworkManager), QStringLiteral("AddAndActivateConnection"));
    // The arguments are the settings, the device and the specific object, in that order. "/" for
    // the last two leaves NetworkManager to choose the device and access point.
    call << QVariant::fromValue(settings) << QVariant::fromValue(QDBusObjectPath("/"))
         << QVariant::fromValue(QDBusObjectPath("/"));
    // Asked without waiting, so that the windows go on meanwhile; a refusal is told.
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call, 30000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        // Deleted later rather than at once, because the watcher is still emitting the signal
        // being handled.
        w->deleteLater();
        if (w->isError())
            QMessageBox::warning(
                window(), QStringLiteral("ネットワークに接続"),
                QStringLiteral("接続できませんでした: %1").arg(w->error().message()));
    });
}

void ReadActions::SaveContact() {
    if (const auto contact = ParseContact(text_.toStdString()))
        SaveFile(QStringLiteral("連絡先を保存"),
                 contact->name.empty() ? QStringLiteral("連絡先") : FromUtf8(contact->name),
                 QStringLiteral("vCard (*.vcf)"), QStringLiteral(".vcf"), VcardOf(*contact));
}

void ReadActions::SaveEvent() {
    if (const auto event = ParseEvent(text_.toStdString()))
        SaveFile(QStringLiteral("予定を保存"),
                 event->summary.empty() ? QStringLiteral("予定") : FromUtf8(event->summary),
                 QStringLiteral("iCalendar (*.ics)"), QStringLiteral(".ics"), event->calendar);
}

// Through the save dialog, to a temporary name renamed once the whole text is written.
void ReadActions::SaveFile(const QString& title, const QString& name, const QString& filter,
                           const QString& suffix, const std::string& content) {
    // The suggested name comes from the content read, so a slash would be taken as a directory
    // separator: "A/B" is offered as "A_B.vcf".
    QString safeName = name;
    safeName.replace(u'/', u'_');
    const QString path = QFileDialog::getSaveFileName(window(), title, safeName + suffix, filter);
    if (path.isEmpty()) return;
    QSaveFile file(path);
    // The steps stop at the first failure, and a short write counts as one. Without a successful
    // commit, QSaveFile discards its temporary file and leaves a file already at that path as it
    // was.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(content.data(), static_cast<qint64>(content.size())) !=
            static_cast<qint64>(content.size()) ||
        !file.commit())
        QMessageBox::warning(window(), title,
                             QStringLiteral("保存できませんでした: %1").arg(file.errorString()));
}

}  // namespace velmira::app
