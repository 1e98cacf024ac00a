// Registry key paths shared by the program's units. Each ends with a backslash, so a subkey or a
// value group is formed by appending its name; each reader chooses the current user or the
// local machine.
#pragma once

#include <QString>

namespace chimesmith {

inline const QString SuiteRootKey = QStringLiteral("Software\\Ternsuite\\");
inline const QString ProductKey = QStringLiteral("Software\\Ternsuite\\Chimesmith\\");
inline const QString UpdateKey = QStringLiteral("Software\\Ternsuite\\Update\\");
inline const QString UploaderKey = QStringLiteral("Software\\Ternsuite\\Relaydock\\");

// The application's title.
inline const QString ApplicationTitle = QStringLiteral("Tern Chimesmith");

// The product code the program hands to the updater and the save dialog.
inline constexpr int ProductCode = 39;

}  // namespace chimesmith
