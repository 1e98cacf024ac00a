// TERNUTILS: the file, version and string helpers the program calls.
#pragma once

#include <QString>

namespace TERNUTILS {

// What is at the path (one trailing separator ignored; wildcards match the first entry that fits).
enum FileKind : short { NothingThere = 0, IsFile = 1, IsFolder = 2 };
short FileExists(const QString& path);
bool DirectoryExists(const QString& path);

// One value of the file's version record ("FileVersion", "ProductName", "LegalCopyright",
// "FileDescription", "CompanyName", "InternalName", "LegalTrademarks", "OriginalFileName",
// "ProductVersion", "Comments", and "Language" cut to 7 characters), or "0.0.0.0".
QString GetVersionInfo(const QString& file, const QString& name);
QString FileVersion(const QString& file);
// Part 1: the major number; 2: major.minor; 3: major.minor.build; else the version unchanged.
QString FileVersion(const QString& file, int part);

// The pattern with every "%1", "%2" and "%3" replaced by a, b and c.
QString FormatString(const QString& pattern, const QString& a, const QString& b = {}, const QString& c = {});
// Percent-encodes one component of a link (a mail subject or body): blanks, line feeds (as
// CR LF), "&", "#", "?" and everything else a link cannot carry as it is.
QString ConvertToInternetSafe(const QString& text);

}  // namespace TERNUTILS
