#pragma once

#include <QWidget>

namespace velmira::app {

// Asks an X11 window manager to keep the window, about to be shown, out of task bars and
// pagers (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER), as a tool window is kept.
// Qt has no such setting: its Qt::Tool windows stay out of task bars only because they are
// owned by the main window, and so stay above it. To be called as the window is about to be
// shown (from its showEvent); on other platforms it does nothing.
void KeepOutOfTaskBar(QWidget& window);

}  // namespace velmira::app
