#include "app/SymbolContent.h"

namespace velmira::app {

const char* ContentKindLabel(ContentKind kind) {
    switch (kind) {
        case ContentKind::Text:
            return "テキスト";
        case ContentKind::Link:
            return "リンク";
        case ContentKind::Wifi:
            return "Wi-Fi";
        case ContentKind::Contact:
            return "連絡先";
        case ContentKind::Mail:
            return "メール";
        case ContentKind::Phone:
            return "電話";
        case ContentKind::Sms:
            return "SMS";
        case ContentKind::Place:
            return "位置";
        case ContentKind::Event:
            return "予定";
        case ContentKind::OneTimePassword:
            return "ワンタイムパスワード";
        case ContentKind::Binary:
            return "バイナリ";
    }
    return "テキスト";
}

ContentKind KindOf(std::string_view) {
    return ContentKind::Text;
}

}  // namespace velmira::app
