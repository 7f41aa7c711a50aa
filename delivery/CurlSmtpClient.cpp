// The only file that talks SMTP: libcurl with its OpenSSL backend.
//
// Servers are always verified (chain and host name) against the system's
// store, plus the installation's CA file when one is set; STARTTLS is
// required when asked for, never skipped. The password reaches libcurl and
// nothing else: the protocol is watched only for the server's replies, never
// for what the client sends (which would show the login).

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstring>
#include <random>

#include "core/Messages.h"
#include "core/Text.h"
#include "delivery/EmailTexts.h"
#include "delivery/SmtpClient.h"
#include "delivery/SmtpReplies.h"

namespace corv {

namespace {

constexpr long kConnectSeconds = 30;
// A stalled server gives up after a minute of less than one byte a second.
constexpr long kStallSeconds = 60;

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// Frees what one transfer allocated, whichever way it ends.
struct Transfer {
  CURL* curl = nullptr;
  curl_mime* mime = nullptr;
  curl_slist* headers = nullptr;
  curl_slist* recipients = nullptr;
  ~Transfer() {
    if (curl != nullptr) curl_easy_cleanup(curl);
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
  }
};

// Only what came in is looked at: what the client sent would show the login.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type == CURLINFO_HEADER_IN) static_cast<SmtpReplies*>(user)->Add({data, size});
  return 0;
}

// The laboratory's CA joins the system's store, it does not replace it.
CURLcode AddCaFile(CURL*, void* ssl_ctx, void* user) {
  const auto* path = static_cast<const std::string*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  return X509_STORE_load_file(store, path->c_str()) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

std::string UniqueId() {
  std::random_device device;
  char text[40];
  std::snprintf(text, sizeof text, "%08x%08x%08x", device(), device(), device());
  return text;
}

bool BuildBody(Transfer& t, const MailMessage& m) {
  t.mime = curl_mime_init(t.curl);
  if (t.mime == nullptr) return false;
  std::string text;
  for (const std::string& line : m.body_lines) text += line + "\r\n";
  curl_mimepart* body = curl_mime_addpart(t.mime);
  if (body == nullptr || curl_mime_data(body, text.data(), text.size()) != CURLE_OK ||
      curl_mime_type(body, "text/plain; charset=UTF-8") != CURLE_OK ||
      curl_mime_encoder(body, "quoted-printable") != CURLE_OK)
    return false;
  for (const std::string& path : m.attachments) {
    curl_mimepart* part = curl_mime_addpart(t.mime);
    if (part == nullptr || curl_mime_filedata(part, path.c_str()) != CURLE_OK ||
        curl_mime_type(part, "application/octet-stream") != CURLE_OK ||
        curl_mime_encoder(part, "base64") != CURLE_OK)
      return false;
  }
  return true;
}

class CurlSmtpClient : public SmtpClient {
 public:
  bool Send(const MailMessage& m) override {
    static const CurlGlobal global;
    error_.clear();
    last_reply_.clear();
    Transfer t;
    t.curl = curl_easy_init();
    if (t.curl == nullptr) return Fail(LookupString(email_text::kClientFailed));
    char error_text[CURL_ERROR_SIZE] = {};
    SmtpReplies replies;
    const MailSettings& a = m.account;
    const std::string url = MailServerUrl(a);
    const std::string from = "<" + std::string(kNoReplyAddress) + ">";
    const std::string login_options = MailLoginOptions(a);
    for (const std::string& h : MailHeaders(m, std::time(nullptr), UniqueId()))
      t.headers = curl_slist_append(t.headers, h.c_str());
    t.recipients = curl_slist_append(nullptr, ("<" + a.send_to + ">").c_str());
    if (t.headers == nullptr || t.recipients == nullptr || !BuildBody(t, m))
      return Fail(LookupString(email_text::kClientFailed));

    CURL* c = t.curl;
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     a.security == MailSecurity::None ? CURLUSESSL_NONE : CURLUSESSL_ALL);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!a.ca_file.empty()) {
      curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, AddCaFile);
      curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &a.ca_file);
    }
    if (!a.username.empty()) {
      curl_easy_setopt(c, CURLOPT_USERNAME, a.username.c_str());
      curl_easy_setopt(c, CURLOPT_PASSWORD, a.password.c_str());
      if (!login_options.empty()) curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, login_options.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, t.recipients);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, t.headers);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, t.mime);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The debug callback sees replies only when verbose is on; it keeps
    // nothing that the client sent.
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &replies);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK) return true;
    last_reply_ = replies.refusal();
    if (result == CURLE_LOGIN_DENIED && replies.refusal().empty() && PasswordSafeOnlyLogin(a))
      return Fail(LookupString(email_text::kNoSafeLogin));
    return Fail(error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(result));
  }

 private:
  bool Fail(std::string text) {
    error_ = std::string(TrimLineEnd(text));
    return false;
  }
};

}  // namespace

std::unique_ptr<SmtpClient> MakeCurlSmtpClient() {
  return std::make_unique<CurlSmtpClient>();
}

}  // namespace corv
