#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QRect>
#include <QString>
#include <chrono>
#include <optional>
#include <variant>
#include <vector>

namespace velmira::app {

// Why the screen could not be taken.
enum class CaptureFailure {
    WindowsStillShown,  // the program's own windows did not go off the screen in time
    NothingGrabbed,     // the window system gave no picture of a screen
    PortalUnavailable,  // no desktop portal answered the request
    Refused,            // the user or the desktop cancelled or refused the screenshot
    NoAnswer,           // the portal took the request but never answered
    PictureUnreadable,  // the portal's answer names no local picture that can be read
};

// The warning box's text for a failure, in the program's Japanese.
QString CaptureFailureText(CaptureFailure failure);

using CaptureResult = std::variant<QImage, CaptureFailure>;

// One screen's picture and where the screen lies on the desktop, in device pixels.
struct ScreenGrab {
    QRect Place;
    QImage Picture;
};

// Every screen in one picture laid out as the desktop lays them out, its top left corner at
// the top left of the leftmost and topmost screen; what no screen covers is white, so it reads
// as a quiet zone.
QImage ComposeScreens(const std::vector<ScreenGrab>& grabs);

// Runs the event loop until none of the program's top-level windows is exposed, then a moment
// longer so that whatever they covered has been drawn again; false when one is still exposed
// after `patience`.
bool WaitUntilNoWindowExposed(std::chrono::milliseconds patience);

// Every screen through the window system's own grab (X11, and whatever else grabs).
CaptureResult GrabEveryScreen();

// Every screen through org.freedesktop.portal.Screenshot on `bus`, without asking the user to
// choose: the request, then its Response signal within `patience`. The picture is read from
// the local file that the answer's URI names; any other URI is refused.
// With `interactive`, the portal lets the user choose the part of the screen, as it shows it.
CaptureResult PortalScreenshot(QDBusConnection bus, std::chrono::milliseconds patience,
                               bool interactive = false);

// Shows `capture` over every screen in a frameless window of its own, where the user drags a
// rectangle round the part to read; the part in the capture's pixels, or none when the user
// pressed Escape or closed the window. Returns once the window is gone.
std::optional<QRect> ChooseScreenPart(const QImage& capture);

}  // namespace velmira::app
