#pragma once
// Whether a disc added without titles is looked up at once. Off until the user turns it
// on; remembered in a small file of the program's data folder.

#include <QString>

namespace titles {

inline constexpr const char* LookUpWhenAddedCaption =
    "Buscar los títulos al añadir un disco sin títulos";

// The file in the program's data folder (QStandardPaths::AppDataLocation).
QString lookUpSettingPath();

// Off when the file is missing or is not ours.
bool lookUpWhenAdded(const QString& path);
// Why it could not be remembered, in Spanish, empty on success.
QString rememberLookUpWhenAdded(const QString& path, bool on);

}  // namespace titles
