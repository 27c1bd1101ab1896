#pragma once

#include <QStringView>

#include "app/Platform.h"

// The windows as designed: captions, places and sizes in twips. The Qt windows are built from
// these, and the fake platform of the tests starts from them.
namespace velmira::app::design {

// FormMain. Its initial place is left to the system.
inline constexpr QStringView kMainCaption = u"Velmira";
inline constexpr TwipsRect kMainWindow{165, 735, 5310, 2070};
inline constexpr QStringView kLabel1Caption = u"解析文字列";
inline constexpr TwipsRect kLabel1{120, 120, 900, 180};
inline constexpr TwipsRect kTextOrgString{120, 360, 5055, 1575};
inline constexpr QStringView kTextOrgStringFont = u"ＭＳ ゴシック";
inline constexpr int kTextOrgStringPoints = 9;
// Below the client area; it only converts opened files and is never seen.
inline constexpr TwipsRect kMainPicture1{3720, 2400, 1215, 975};

// FormQRImage, a tool window; its initial place is left to the system too.
inline constexpr QStringView kQRImageCaption = u"QRｺｰﾄﾞｲﾒｰｼﾞ";
inline constexpr TwipsRect kQRImageWindow{60, 345, 1470, 1350};
inline constexpr TwipsRect kQRImagePicture1{120, 120, 1215, 1095};

}  // namespace velmira::app::design
