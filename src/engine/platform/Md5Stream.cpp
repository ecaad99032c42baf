/*
 * Computes an MD5 digest over data handed in piece by piece, on top of OpenSSL's EVP interface.
 * Update may be called repeatedly, then Finish once; after that both throw.
 */
#include "engine/platform/Md5Stream.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Engine {

void Md5Stream::ContextDeleter::operator()(evp_md_ctx_st* context) const {
  EVP_MD_CTX_free(context);
}

Md5Stream::Md5Stream() : _context(EVP_MD_CTX_new()) {
  if (!_context || EVP_DigestInit_ex(_context.get(), EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 is not available");
}

Md5Stream::~Md5Stream() = default;
Md5Stream::Md5Stream(Md5Stream&&) noexcept = default;
Md5Stream& Md5Stream::operator=(Md5Stream&&) noexcept = default;

void Md5Stream::Update(const void* data, size_t size) {
  if (!_context || _finished) throw std::logic_error("MD5 stream already finished");
  // An empty piece never reaches OpenSSL, so a null pointer with size 0 is fine.
  if (size && EVP_DigestUpdate(_context.get(), data, size) != 1)
    throw std::runtime_error("MD5 update failed");
}

Digest::Md5Bytes Md5Stream::Finish() {
  if (!_context || _finished) throw std::logic_error("MD5 stream already finished");
  Digest::Md5Bytes out{};
  unsigned int length = 0;
  // Set before finalising, so a failed attempt ends the stream too: the context takes no more data
  // without a new init.
  _finished = true;
  if (EVP_DigestFinal_ex(_context.get(), out.data(), &length) != 1 || length != out.size())
    throw std::runtime_error("MD5 is not available");
  return out;
}

}  // namespace Engine
