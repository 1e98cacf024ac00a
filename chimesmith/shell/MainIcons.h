// The main window's button pictures (22 x 22), drawn in-house.
#pragma once

#include <QIcon>

namespace chimesmith {

// "computer", "music", "ringtones", "levelup", "views", "help", "about", "zoomin", "zoomout",
// "zoomsel", "zoomfull", "trim", "delete", "undo", "redo", "play", "loop", "pause", "stop",
// "record" (image 4), "recordstop" (image 5).
QIcon MainIcon(const QString& name);

}  // namespace chimesmith
