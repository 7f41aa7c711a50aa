// The FTP client on libcurl: one easy handle, so that the control
// connection stays open from Connect to Close; active data connections
// (PORT/EPRT on the control connection's own address), binary transfers.

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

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

size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
  auto* out = static_cast<OutputFile*>(target);
  const size_t bytes = size * count;
  return out->WriteRaw(data, bytes) ? bytes : 0;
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
    const bool ok = Perform(error);
    std::fclose(file);
    return ok;
  }

  bool Download(const std::string& remote_path, const std::string& local_path,
                std::string& error) override {
    if (!Ready(remote_path, error)) return false;
    OutputFile out;
    if (!out.Open(local_path, OutputFile::Mode::Replace, false))
      return error = local_path + ": " + FileErrorText(out.error()), false;
    Prepare(remote_path);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &out);
    if (!Perform(error)) return false;  // `out` abandons its temporary file
    if (!out.Commit()) return error = local_path + ": " + FileErrorText(out.error()), false;
    return true;
  }

  bool Remove(const std::string& remote_path, std::string& error) override {
    return Command("DELE " + FromLoginFolder(remote_path), remote_path, error);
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
    entries = ParseUnixListing(text);
    for (FtpEntry& e : entries) {
      if (e.folder || !PathIsClean(dir + e.name)) continue;
      Prepare(dir + e.name);
      curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
      curl_easy_setopt(curl_, CURLOPT_FILETIME, 1L);
      std::string ignored;
      long seconds = -1;
      if (Perform(ignored) && curl_easy_getinfo(curl_, CURLINFO_FILETIME, &seconds) == CURLE_OK)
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
    curl_slist* quote = curl_slist_append(nullptr, command.c_str());
    Prepare("/");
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
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl_, CURLOPT_USERNAME, server_.username.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, server_.password.c_str());
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, "Corvantile");
    curl_easy_setopt(curl_, CURLOPT_FTPPORT, "-");  // active mode
    curl_easy_setopt(curl_, CURLOPT_FTP_USE_EPRT, 1L);
    curl_easy_setopt(curl_, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl_, CURLOPT_ACCEPTTIMEOUT_MS, 20000L);
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_buffer_);
    error_buffer_[0] = '\0';
  }

  bool Perform(std::string& error) {
    const CURLcode code = curl_easy_perform(curl_);
    if (code == CURLE_OK) return true;
    error = error_buffer_[0] != '\0' ? error_buffer_ : curl_easy_strerror(code);
    return false;
  }

  CURL* curl_ = nullptr;
  std::string entry_;  // the login folder without its closing '/'; empty for the top
  bool no_mlsd_ = false;  // the server answered MLSD as unknown
  FtpServer server_;
  std::string base_;
  std::string url_;
  char error_buffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace

std::unique_ptr<FtpClient> MakeCurlFtpClient() {
  return std::make_unique<CurlFtpClient>();
}

}  // namespace corv
