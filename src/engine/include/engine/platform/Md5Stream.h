#pragma once

#include <cstddef>
#include <memory>

#include "engine/platform/Digest.h"

struct evp_md_ctx_st;

namespace Engine {

// An MD5 fed piece by piece (OpenSSL): the same digest as Digest::Md5 of the pieces joined, for a
// reader that hashes bytes as it reaches them instead of in a pass of their own.
class Md5Stream {
 public:
  Md5Stream();
  ~Md5Stream();
  Md5Stream(Md5Stream&&) noexcept;
  Md5Stream& operator=(Md5Stream&&) noexcept;

  void Update(const void* data, size_t size);
  // The digest of everything fed so far; the stream is spent afterwards (Update and Finish throw).
  Digest::Md5Bytes Finish();

 private:
  struct ContextDeleter {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, ContextDeleter> _context;
  bool _finished = false;
};

}  // namespace Engine
