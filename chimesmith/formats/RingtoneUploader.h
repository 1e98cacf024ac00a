// The uploader's work: copies a saved ringtone into a folder (a mounted phone's ringtone folder,
// for instance) and remembers that folder for the next time.
#pragma once

#include <QString>

class TRingtoneUploader {
public:
    // The folder used last (empty the first time).
    static QString RememberedFolder();
    static void RememberFolder(const QString& folder);
    // Copies `file` into `folder` under its own name, replacing a file of that name; the copy is
    // written beside the target and renamed, so a failed copy leaves nothing half-written.
    // Returns an error text, empty on success.
    static QString CopyTo(const QString& file, const QString& folder);
};
