#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace BriskoServer {

// The secret a client's platform account holds: 256 random bits, sent as 64 lower-case hex digits.
using Secret = std::array<unsigned char, 32>;

// What the server keeps of an account's secret: a random salt and SHA-256(salt || secret). The secret
// itself is never stored or logged.
//
// SHA-256 rather than a slow password hash: the secret is 256 random bits, not something a person
// chose, so guessing it from a stolen digest costs 2^255 hashes whatever each one costs; a slow hash
// only helps against guessable inputs. The salt makes equal secrets give unrelated digests.
struct AccountSecret {
  std::array<unsigned char, 16> salt{};
  std::array<unsigned char, 32> digest{};
};

// The secret a login brings: nothing when it is not exactly 64 lower-case hexadecimal digits.
std::optional<Secret> ParseSecret(std::string_view hex);
// A fresh salt and the digest of secret under it; nothing when the system has no randomness to give.
std::optional<AccountSecret> MakeAccountSecret(const Secret& secret);
// Whether secret is the one kept, compared in constant time.
bool Matches(const AccountSecret& kept, const Secret& secret);

}  // namespace BriskoServer
