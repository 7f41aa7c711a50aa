#pragma once
// Names on the FTP site and how they map to local ones: the instrument
// folder, the server address with its port, which site names may become a
// local path component, and the listing the server sends.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "delivery/FtpClient.h"

namespace corv {

struct Channel;

// "/" and the first non-empty of lab ID, lab name, client ID and client, in
// upper case with blanks as underscores ("/NORTH_PLANT_2"); "/" alone when
// all are empty.
std::string FtpFolderName(const Channel& channel1);

// "host", "host:port" or "[v6]:port"; port 21 when none is given. False for
// an empty host or a port outside 1..65535.
bool ParseFtpAddress(std::string_view address, std::string& host, int& port);

// An address as a message may show it: a "user:password@" part (which the
// address setting does not take, but a user may type) is left out.
std::string AddressForMessages(std::string_view address);

// A site name may be used as one local path component: not empty, not "."
// or "..", and without "/", "\", ":" or control characters.
bool IsSafeSiteName(std::string_view name);

// The extensions of the method's own files (.CON .CPT .CAL .EVT .TEM .FLO
// .GRA, any case): the only files a download folder may deliver.
bool HasMethodFileExtension(std::string_view name);

// A name ending in ".CHR" or ".ASC" (any case): a chromatogram.
bool IsChromatogramName(std::string_view name);
// A name ending in ".RES" (any case): a results file.
bool IsResultsName(std::string_view name);

// Names the receiver leaves alone: a name beginning with a full stop is a
// hidden file, or a file still being uploaded (this system's senders and
// many servers upload under such a name and rename it when complete).
bool IsHiddenSiteName(std::string_view name);
// The name a file is uploaded under before it is renamed to `name`.
std::string UploadTempName(std::string_view name);

// Entries of a machine listing (MLSD): "fact=value;...; name" per line.
// Lines over 4096 bytes and the "cdir"/"pdir" entries are dropped; a line
// without facts counts as a file without a time. Reads at most 100000 entries.
std::vector<FtpEntry> ParseMachineListing(std::string_view text);

// Entries of a plain listing (LIST) in the Unix "ls -l" form that servers
// without MLSD send: folders by their leading 'd', the name after the
// eighth field (a link's " -> target" cut off). No times: the caller asks
// for each file's. Same bounds as ParseMachineListing; other lines dropped.
std::vector<FtpEntry> ParseUnixListing(std::string_view text);

// Entries of a plain listing in the MS-DOS form ("01-04-26  10:00AM
// <DIR>  NORTH", "01-04-26  10:05PM  1234 R1.RES"): the date and time as
// if UTC (the caller asks for each file's exact time), folders by <DIR>.
// Same bounds; other lines dropped.
std::vector<FtpEntry> ParseDosListing(std::string_view text);

// A plain listing in either form, line by line. `unread` counts the lines
// that are neither (blank lines and "total N" are not counted).
std::vector<FtpEntry> ParsePlainListing(std::string_view text, int& unread);

// A peer's text as it may be shown: control characters (an escape sequence,
// a line break) written as "\x1b", so a reply can neither move the cursor
// nor fake a line of its own. At most 300 bytes, then "...".
std::string ShowPeerText(std::string_view text);

// The next line of `text` without its LF or CR LF; `text` moves past it.
std::string_view TakeLine(std::string_view& text);

// "YYYYMMDDHHMMSS[.sss]" (UTC) as seconds since 1970; -1 when malformed or
// before 1970.
int64_t ParseListingTime(std::string_view text);

}  // namespace corv
