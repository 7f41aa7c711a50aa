#pragma once
// File-name rules. Names come from files written on other systems as well as
// ours, so '\' and '/' are both read as separators and "C:" as a drive; the
// names built here use '/'. ToNativePath gives the name to open on this system.

#include <string>
#include <string_view>

namespace corv {

bool IsPathSeparator(char c);  // '\' or '/'

// A name that does not depend on a directory: it begins with a separator or
// has ':' as its second character ("C:\...").
bool IsAbsolutePath(std::string_view name);

// `path` with '/' appended, unless it is empty or already ends in a
// separator or ':'.
std::string EnsureTrailingSeparator(std::string_view path);

// The text after the last separator or ':' (the whole path when there is none).
std::string FileNamePart(std::string_view path);

// The folder that holds `path`: the text before its last separator ("/" for
// a file in the root), "." when there is none.
std::string FolderPart(std::string_view path);

// A directory and a file name. A non-empty `default_dir` (the folder set for
// that kind of file) wins: it is joined with the file part of `name`.
// Otherwise an empty `dir` or an absolute `name` gives `name` unchanged, and
// anything else is dir + '/' + name.
std::string JoinPath(std::string_view dir, std::string_view name,
                     std::string_view default_dir = "");

// Names under the program's directory are stored as ".\" and the rest of the
// path, with '/' separators (".\methods/a.cpt"): the leading ".\" is what
// earlier installations expand, and '/' is a separator everywhere. Other
// names come back unchanged. The directory prefix is compared with separators
// alike but with case: on this system two names that differ in case are
// different files.
std::string ShortenProgramPath(std::string_view path, std::string_view program_dir);

// Expands a leading ".\" or "./" to `program_dir`; the rest of the path gets
// '/' separators. Other names, or an empty `program_dir`, leave `path` unchanged.
std::string ExpandProgramPath(std::string_view path, std::string_view program_dir);

// The name to open here: every '\' becomes '/' and a leading drive ("C:") is
// dropped, so "C:\Corvantile FTP" opens "/Corvantile FTP".
std::string ToNativePath(std::string_view path);

// `path` with its last three characters replaced by `extension` ("RUN.CHR"
// -> "RUN.ASC"). When the file part is shorter than three characters there is
// nothing to replace safely: "." and `extension` are appended instead.
std::string ReplaceExtension3(std::string_view path, std::string_view extension);

}  // namespace corv
