/*
 * Makes and checks the password field of a user line. HashPassword draws a salt, derives a hash
 * and joins count, salt and hash into text; PasswordMatches takes that text apart with Parse and
 * runs the same Derive on the entered password. Parse alone decides what counts as a hash, so
 * IsPasswordHash and PasswordMatches cannot disagree.
 */
#include "delivery/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <vector>

#include "core/Text.h"

namespace corv {

namespace {

// Parse accepts exactly these sizes. Changing one would make it refuse the hashes already stored,
// and PasswordMatches would then compare them as plain text.
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

using Bytes = std::vector<unsigned char>;

struct ParsedHash {
  int iterations = 0;
  Bytes salt;
  Bytes hash;
};

std::string Base64(const Bytes& bytes) {
  // One byte more than the digits, for the NUL that EVP_EncodeBlock writes; n does not count it.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// Decodes padded base64 of exactly `expected` bytes.
std::optional<Bytes> FromBase64(std::string_view text, size_t expected) {
  if (text.size() != 4 * ((expected + 2) / 3)) return std::nullopt;
  // For the 16-byte salt, 24 characters decode to 18 bytes, the two '=' account for 2 of them, and
  // 16 remain.
  Bytes out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  const size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  if (static_cast<size_t>(n) - padding != expected) return std::nullopt;
  out.resize(expected);
  return out;
}

std::optional<Bytes> Derive(std::string_view password, const Bytes& salt, int iterations) {
  Bytes out(kHashBytes);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(out.size()), out.data()) != 1)
    return std::nullopt;
  return out;
}

std::optional<ParsedHash> Parse(std::string_view field) {
  if (!field.starts_with(kPasswordHashPrefix)) return std::nullopt;
  field.remove_prefix(kPasswordHashPrefix.size());
  const size_t d1 = field.find('$');
  if (d1 == std::string_view::npos) return std::nullopt;
  const size_t d2 = field.find('$', d1 + 1);
  if (d2 == std::string_view::npos) return std::nullopt;
  ParsedHash p;
  const std::string_view count = field.substr(0, d1);
  const auto [end, error] =
      std::from_chars(count.data(), count.data() + count.size(), p.iterations);
  // The whole field must be the number: "600000x" stops early, and a count too large for an int
  // sets the error.
  if (error != std::errc() || end != count.data() + count.size() || count.starts_with('+'))
    return std::nullopt;
  if (p.iterations < 1 || p.iterations > kPasswordHashMaxIterations) return std::nullopt;
  auto salt = FromBase64(field.substr(d1 + 1, d2 - d1 - 1), kSaltBytes);
  auto hash = FromBase64(field.substr(d2 + 1), kHashBytes);
  if (!salt || !hash) return std::nullopt;
  p.salt = std::move(*salt);
  p.hash = std::move(*hash);
  return p;
}

}  // namespace

std::optional<std::string> HashPassword(std::string_view password, int iterations) {
  // The same bounds as in Parse, so a field written here is read back as a hash.
  if (iterations < 1 || iterations > kPasswordHashMaxIterations) return std::nullopt;
  Bytes salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::nullopt;
  const std::optional<Bytes> hash = Derive(password, salt, iterations);
  if (!hash) return std::nullopt;
  return std::string(kPasswordHashPrefix) + std::to_string(iterations) + "$" + Base64(salt) + "$" +
         Base64(*hash);
}

bool IsPasswordHash(std::string_view field) {
  return Parse(field).has_value();
}

bool PasswordMatches(std::string_view field, std::string_view entered) {
  const std::optional<ParsedHash> stored = Parse(field);
  if (!stored) return EqualsNoCase(field, entered);
  const std::optional<Bytes> hash = Derive(entered, stored->salt, stored->iterations);
  // A failed derivation is no match. Both sides hold kHashBytes: Derive makes that many and Parse
  // accepts no other size.
  return hash && CRYPTO_memcmp(hash->data(), stored->hash.data(), kHashBytes) == 0;
}

}  // namespace corv
