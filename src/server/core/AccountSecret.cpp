/*
 * Turns an account secret into a record of random salt and SHA-256 digest, which does not hold the
 * secret itself. ParseSecret reads the secret from hex text, MakeAccountSecret builds the record,
 * and Matches repeats the digest with the stored salt.
 */
#include "server/core/AccountSecret.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>

namespace BriskoServer {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Upper-case hex ends up here too, so each secret has just one accepted spelling.
  return -1;
}

std::array<unsigned char, 32> Digest(const AccountSecret& under, const Secret& secret) {
  std::array<unsigned char, 16 + 32> input{};
  std::copy(under.salt.begin(), under.salt.end(), input.begin());
  std::copy(secret.begin(), secret.end(), input.begin() + under.salt.size());
  std::array<unsigned char, 32> d{};
  SHA256(input.data(), input.size(), d.data());
  // Wipes the joined copy of the secret from the stack; a plain memset could be optimised away.
  OPENSSL_cleanse(input.data(), input.size());
  return d;
}

}  // namespace

std::optional<Secret> ParseSecret(std::string_view hex) {
  Secret secret{};
  if (hex.size() != secret.size() * 2) return std::nullopt;
  for (size_t i = 0; i < secret.size(); ++i) {
    int hi = HexDigit(hex[2 * i]);
    int lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    secret[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return secret;
}

std::optional<AccountSecret> MakeAccountSecret(const Secret& secret) {
  AccountSecret kept;
  // If the random generator fails, no record is made.
  if (RAND_bytes(kept.salt.data(), static_cast<int>(kept.salt.size())) != 1) return std::nullopt;
  kept.digest = Digest(kept, secret);
  return kept;
}

bool Matches(const AccountSecret& kept, const Secret& secret) {
  std::array<unsigned char, 32> d = Digest(kept, secret);
  // The comparison takes the same time wherever the bytes differ, so timing does not reveal how
  // many matched.
  return CRYPTO_memcmp(d.data(), kept.digest.data(), d.size()) == 0;
}

}  // namespace BriskoServer
