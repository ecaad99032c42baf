#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AsyncOperation.h"
#include "engine/assets/Image.h"

namespace Engine {

// One HTTP (or file://) transfer. Done in a later frame; Succeeded() when the transfer worked, the
// status was below 400 and, for an image request, the body decoded as a picture.
class HttpRequest : public AsyncOperation {
 public:
  explicit HttpRequest(std::string url) : _url(std::move(url)) {}

  const std::string& Url() const { return _url; }
  // The HTTP status (0 for file://, and before an answer).
  long ResponseCode() const { return _responseCode; }
  // libcurl's result code (0 = the transfer itself worked).
  int TransferResult() const { return _transferResult; }
  // Whatever bytes arrived, also after a failure.
  const std::vector<uint8_t>& Body() const { return _body; }
  std::string Text() const { return std::string(_body.begin(), _body.end()); }
  // The decoded picture of an image request, else null.
  std::shared_ptr<const Image> Picture() const { return _picture; }

 private:
  friend class HttpClient;
  std::string _url;
  long _responseCode = 0;
  int _transferResult = 0;
  std::vector<uint8_t> _body;
  std::shared_ptr<const Image> _picture;
};

}  // namespace Engine
