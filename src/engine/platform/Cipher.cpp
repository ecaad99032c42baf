/*
 * Encrypts and decrypts with AES in CBC mode through OpenSSL and supplies random bytes. Both
 * directions share Run, which differs only by a flag and reports failure as nullopt plus an
 * optional message, whereas RandomBytes throws.
 */
#include "engine/platform/Cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace Engine {

namespace {
const EVP_CIPHER* ForKey(size_t keySize) {
  switch (keySize) {
    case 16:
      return EVP_aes_128_cbc();
    case 24:
      return EVP_aes_192_cbc();
    case 32:
      return EVP_aes_256_cbc();
    default:
      return nullptr;
  }
}

// The key length alone picks the AES variant: 16 bytes means AES-128, 32 means AES-256. A null
// error pointer just drops the message.
std::optional<Cipher::Bytes> Run(bool encrypt, const Cipher::Bytes& data, const Cipher::Bytes& key,
                                 const Cipher::Bytes& iv, std::string* error) {
  auto fail = [error](const char* why) -> std::optional<Cipher::Bytes> {
    if (error) *error = why;
    return std::nullopt;
  };
  const EVP_CIPHER* cipher = ForKey(key.size());
  if (!cipher) return fail("the AES key must be 16, 24 or 32 bytes");
  if (iv.size() != 16) return fail("the AES IV must be 16 bytes");
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
    return fail("AES is not available");
  // Padding adds 1 to 16 bytes, so 5 bytes encrypt to 16 and 16 bytes to 32; one spare block
  // covers the worst case.
  Cipher::Bytes out(data.size() + 16);
  int written = 0, last = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1)
    return fail("AES failed");
  // Encryption writes the padded last block here; decryption checks the padding and strips it, so
  // bad input often shows up only at this step.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1)
    return fail(encrypt ? "AES failed" : "the data is not a whole number of blocks with valid padding");
  out.resize(static_cast<size_t>(written + last));
  return out;
}
}  // namespace

std::optional<Cipher::Bytes> Cipher::AesCbcDecrypt(const Bytes& data, const Bytes& key, const Bytes& iv,
                                                   std::string* error) {
  return Run(false, data, key, iv, error);
}

std::optional<Cipher::Bytes> Cipher::AesCbcEncrypt(const Bytes& data, const Bytes& key, const Bytes& iv,
                                                   std::string* error) {
  return Run(true, data, key, iv, error);
}

Cipher::Bytes Cipher::RandomBytes(size_t size) {
  Bytes out(size);
  // A size of 0 returns an empty result without asking OpenSSL.
  if (size && RAND_bytes(out.data(), static_cast<int>(size)) != 1)
    throw std::runtime_error("no cryptographic random source");
  return out;
}

}  // namespace Engine
