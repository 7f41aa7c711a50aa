// The FTP client on libcurl: one easy handle, so that the control
// connection stays open from Connect to Close; active data connections
// (PORT/EPRT on the control connection's own address), binary transfers.

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/FileIO.h"
#include "core/Text.h"
#include "delivery/FtpClient.h"
#include "delivery/FtpNames.h"

namespace corv {

namespace {

// A listing beyond this is not one folder of an instrument site.
constexpr size_t kMaxListingBytes = size_t{16} << 20;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Paths go into URLs and, for MKD and DELE, into commands: a CR or LF
// there would be a command of its own.
bool PathIsClean(const std::string& path) {
  return !path.empty() && path.front() == '/' &&
         std::none_of(path.begin(), path.end(), IsControlChar);
}

size_t AppendText(char* data, size_t size, size_t count, void* target) {
  auto* text = static_cast<std::string*>(target);
  const size_t bytes = size * count;
  if (text->size() + bytes > kMaxListingBytes) return 0;
  text->append(data, bytes);
  return bytes;
}

struct DownloadTarget {
  OutputFile file;
  int64_t bytes = 0;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
  auto* out = static_cast<DownloadTarget*>(target);
  const size_t bytes = size * count;
  if (!out->file.WriteRaw(data, bytes)) return 0;
  out->bytes += static_cast<int64_t>(bytes);
  return bytes;
}

// The server's replies on the control connection; the last one is what a
// failure reports.
int KeepReply(CURL*, curl_infotype type, char* data, size_t size, void* target) {
  if (type != CURLINFO_HEADER_IN) return 0;
  std::string_view line(data, size);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (!line.empty()) *static_cast<std::string*>(target) = std::string(line.substr(0, 512));
  return 0;
}

// What the remote path is called in a message: the file's name, or the
// folder for a listing.
std::string Subject(const std::string& path) {
  if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
}

size_t Discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

size_t ReadFromFile(char* data, size_t size, size_t count, void* source) {
  auto* file = static_cast<std::FILE*>(source);
  const size_t bytes = std::fread(data, size, count, file);
  // A read error must not look like the end of the file: the server would
  // confirm a cut file and the queue let it go.
  if (bytes == 0 && std::ferror(file) != 0) return CURL_READFUNC_ABORT;
  return bytes;
}

class CurlFtpClient : public FtpClient {
 public:
  CurlFtpClient() { GlobalInit(); }
  ~CurlFtpClient() override { Close(); }

  bool Connect(const FtpServer& server, std::string& error) override {
    Close();
    no_mlsd_ = false;
    curl_ = curl_easy_init();
    if (curl_ == nullptr) return error = "cannot start the FTP client", false;
    server_ = server;
    const bool v6 = server.host.find(':') != std::string::npos;
    base_ =
        "ftp://" + (v6 ? "[" + server.host + "]" : server.host) + ":" + std::to_string(server.port);
    Prepare("/");
    subject_ = server.host + ":" + std::to_string(server.port);
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    if (!Perform(error)) return false;
    // Where the login landed, for the commands that name absolute paths.
    char* entry = nullptr;
    entry_.clear();
    if (curl_easy_getinfo(curl_, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry != nullptr &&
        PathIsClean(entry))
      entry_ = entry;
    while (!entry_.empty() && entry_.back() == '/') entry_.pop_back();
    return true;
  }

  bool List(const std::string& folder, std::vector<FtpEntry>& entries,
            std::string& error) override {
    if (!Ready(folder, error)) return false;
    const std::string dir = folder == "/" ? folder : folder + "/";
    std::string text;
    if (!no_mlsd_) {
      Prepare(dir);
      curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, "MLSD");
      curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, AppendText);
      curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &text);
      if (Perform(error)) {
        entries = ParseMachineListing(text);
        return true;
      }
      long reply = 0;
      curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply);
      // 500 to 502: the server does not know MLSD; anything else is an error.
      if (reply < 500 || reply > 502) return false;
      no_mlsd_ = true;
    }
    return ListPlain(dir, entries, error);
  }

  bool MakeFolder(const std::string& folder, std::string& error) override {
    return Command("MKD " + FromLoginFolder(folder), folder, error);
  }

  bool Upload(const std::string& local_path, const std::string& remote_path,
              std::string& error) override {
    if (!Ready(remote_path, error)) return false;
    std::FILE* file = std::fopen(local_path.c_str(), "rb");
    if (file == nullptr) return error = local_path + ": " + FileErrorText(errno), false;
    Prepare(remote_path);
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, ReadFromFile);
    curl_easy_setopt(curl_, CURLOPT_READDATA, file);
    bool ok = Perform(error);
    if (!ok && std::ferror(file) != 0) error = local_path + ": cannot be read";
    std::fclose(file);
    return ok;
  }

  bool Download(const std::string& remote_path, const std::string& local_path,
                std::string& error) override {
    if (!Ready(remote_path, error)) return false;
    DownloadTarget out;
    if (!out.file.Open(local_path, OutputFile::Mode::Replace, false))
      return error = local_path + ": " + FileErrorText(out.file.error()), false;
    Prepare(remote_path);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &out);
    if (!Perform(error)) {  // `out` abandons its temporary file
      if (out.file.error() != 0) error = local_path + ": " + FileErrorText(out.file.error());
      return false;
    }
    // A transfer the server ended early is no file: its size must match
    // what the server announced.
    curl_off_t announced = -1;
    if (curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
        announced >= 0 && announced != out.bytes)
      return error = Subject(remote_path) + ": the transfer ended early", false;
    if (!out.file.Commit())
      return error = local_path + ": " + FileErrorText(out.file.error()), false;
    return true;
  }

  bool Remove(const std::string& remote_path, std::string& error) override {
    return Command("DELE " + FromLoginFolder(remote_path), remote_path, error);
  }

  bool Rename(const std::string& from, const std::string& to, std::string& error) override {
    if (!Ready(from, error) || !Ready(to, error)) return false;
    return Commands({"RNFR " + FromLoginFolder(from), "RNTO " + FromLoginFolder(to)}, to, error);
  }

  bool Stat(const std::string& remote_path, FtpEntry& entry, std::string& error) override {
    if (!Ready(remote_path, error)) return false;
    Prepare(remote_path);
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, CURLOPT_FILETIME, 1L);
    if (!Perform(error)) return false;
    long seconds = -1;
    curl_off_t size = -1;
    entry.modified =
        curl_easy_getinfo(curl_, CURLINFO_FILETIME, &seconds) == CURLE_OK ? seconds : -1;
    entry.size =
        curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) == CURLE_OK ? size : -1;
    return true;
  }

  void Close() override {
    if (curl_ != nullptr) curl_easy_cleanup(curl_);
    curl_ = nullptr;
  }

 private:
  // LIST, with each file's time asked for by MDTM.
  bool ListPlain(const std::string& dir, std::vector<FtpEntry>& entries, std::string& error) {
    std::string text;
    Prepare(dir);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, AppendText);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &text);
    if (!Perform(error)) return false;
    int unread = 0;
    entries = ParsePlainListing(text, unread);
    // A listing with lines and none of them read is a form this client does
    // not know: saying nothing would look like an empty site.
    if (entries.empty() && unread > 0) {
      std::string_view first = text;
      error = Subject(dir) + ": the server's listing could not be read (\"" +
              ShowPeerText(TakeLine(first)) + "\")";
      return false;
    }
    for (FtpEntry& e : entries) {
      if (e.folder || !PathIsClean(dir + e.name)) continue;
      Prepare(dir + e.name);
      curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
      curl_easy_setopt(curl_, CURLOPT_FILETIME, 1L);
      std::string ignored;
      long seconds = -1;
      if (Perform(ignored) && curl_easy_getinfo(curl_, CURLINFO_FILETIME, &seconds) == CURLE_OK &&
          seconds >= 0)
        e.modified = seconds;
    }
    return true;
  }

  // The site's "/" is the folder the login lands in: transfer URLs are read
  // from there, so the commands name their paths from there too (a server
  // without a chroot would otherwise take "/NAME" from its own top). The
  // path is absolute, since the commands go before any change of folder on
  // a connection that an earlier transfer left elsewhere.
  std::string FromLoginFolder(const std::string& path) const {
    const size_t first = path.find_first_not_of('/');
    return entry_ + "/" + (first == std::string::npos ? std::string() : path.substr(first));
  }

  bool Ready(const std::string& path, std::string& error) {
    if (curl_ == nullptr) return error = "not connected", false;
    if (!PathIsClean(path)) return error = "bad remote name", false;
    return true;
  }

  // One command on the control connection, without a transfer.
  bool Command(const std::string& command, const std::string& path, std::string& error) {
    if (!Ready(path, error)) return false;
    return Commands({command}, path, error);
  }

  bool Commands(const std::vector<std::string>& commands, const std::string& path,
                std::string& error) {
    curl_slist* quote = nullptr;
    for (const std::string& command : commands) quote = curl_slist_append(quote, command.c_str());
    Prepare("/");
    subject_ = Subject(path);
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, quote);
    const bool ok = Perform(error);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(quote);
    return ok;
  }

  // The options every operation starts from; reset keeps the connection.
  void Prepare(const std::string& path) {
    curl_easy_reset(curl_);
    // The site's paths are taken from the login folder, as the commands'
    // are: "ftp://host/NAME", never "ftp://host//NAME", which libcurl would
    // read from the server's top. Every component escaped, so a blank or a
    // '#' in a name stays a name.
    std::string url = base_ + "/";
    size_t start = path.find_first_not_of('/');
    while (start != std::string::npos && start < path.size()) {
      size_t slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      if (slash > start) {
        if (url.back() != '/') url += "/";
        char* part = curl_easy_escape(curl_, path.data() + start, static_cast<int>(slash - start));
        url += part;
        curl_free(part);
      }
      start = slash + 1;
    }
    if (!path.empty() && path.back() == '/' && url.back() != '/') url += "/";
    url_ = url;
    subject_ = Subject(path);
    reply_.clear();
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl_, CURLOPT_USERNAME, server_.username.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, server_.password.c_str());
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, "Corvantile");
    curl_easy_setopt(curl_, CURLOPT_FTPPORT, "-");  // active mode
    curl_easy_setopt(curl_, CURLOPT_FTP_USE_EPRT, 1L);
    curl_easy_setopt(curl_, CURLOPT_TRANSFERTEXT, 0L);
    // What an operation without a target of its own receives (the header
    // lines of a file's size and time) goes nowhere.
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl_, CURLOPT_ACCEPTTIMEOUT_MS, 20000L);
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
    // A server that trickles (a listing at two bytes a second) must not
    // hold a pass for ever: every transfer has a slowest pace and a
    // longest time, and none runs past the pass's end.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(server_.slow_bytes));
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(server_.slow_seconds));
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, TimeLimitMs());
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, KeepReply);
    curl_easy_setopt(curl_, CURLOPT_DEBUGDATA, &reply_);
    curl_easy_setopt(curl_, CURLOPT_VERBOSE, 1L);
  }

  long TimeLimitMs() const {
    using namespace std::chrono;
    int64_t limit = int64_t{server_.transfer_seconds} * 1000;
    if (server_.deadline != steady_clock::time_point::max())
      limit = std::min<int64_t>(
          limit, duration_cast<milliseconds>(server_.deadline - steady_clock::now()).count());
    return static_cast<long>(std::max<int64_t>(limit, 1));
  }

  // The failure as the file's name with the server's reply when the server
  // refused, or libcurl's reason when the transfer itself failed. (The
  // error buffer is not used: libcurl fills it with the first of several
  // notes, often one about an address family tried for active mode.)
  bool Perform(std::string& error) {
    if (server_.deadline != std::chrono::steady_clock::time_point::max() &&
        std::chrono::steady_clock::now() >= server_.deadline)
      return error = subject_ + ": the FTP pass ran out of time", false;
    const CURLcode code = curl_easy_perform(curl_);
    if (code == CURLE_OK) return true;
    long reply = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply);
    std::string why = curl_easy_strerror(code);
    if (code == CURLE_OPERATION_TIMEDOUT) why = "no answer in time (" + why + ")";
    if (reply >= 400 && !reply_.empty() && code != CURLE_OPERATION_TIMEDOUT)
      why = ShowPeerText(reply_);
    error = subject_ + ": " + why;
    return false;
  }

  CURL* curl_ = nullptr;
  std::string entry_;     // the login folder without its closing '/'; empty for the top
  bool no_mlsd_ = false;  // the server answered MLSD as unknown
  FtpServer server_;
  std::string base_;
  std::string url_;
  std::string subject_;  // what the operation concerns, for its message
  std::string reply_;    // the server's last reply line
};

}  // namespace

std::unique_ptr<FtpClient> MakeCurlFtpClient() {
  return std::make_unique<CurlFtpClient>();
}

}  // namespace corv
